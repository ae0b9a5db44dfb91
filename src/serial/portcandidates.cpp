#include "portcandidates.h"

#include <algorithm>

namespace
{

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The run of digits, or of other characters, that starts at `from`.
QStringView Run(QStringView name, qsizetype from)
{
    const bool digits = IsDigit(name[from]);
    qsizetype end = from + 1;
    while (end < name.size() && IsDigit(name[end]) == digits)
        ++end;
    return name.mid(from, end - from);
}

// Negative, zero or positive as a is before, with or after b; leading zeros aside.
int CompareNumbers(QStringView a, QStringView b)
{
    const auto significant = [](QStringView digits) {
        while (digits.size() > 1 && digits.front() == u'0')
            digits = digits.mid(1);
        return digits;
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

bool PortNameLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = Run(a, i);
        const QStringView y = Run(b, j);
        const bool numbers = IsDigit(x.front()) && IsDigit(y.front());
        const int order = numbers ? CompareNumbers(x, y) : x.compare(y, Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
        i += x.size();
        j += y.size();
    }
    if ((i < a.size()) != (j < b.size()))
        return j < b.size(); // the name that ends first, as COM1 before COM1A
    // The same but for letter case or leading zeros: still one order, always the same.
    return a.compare(b) < 0;
}

void SortPortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return PortNameLess(a, b); });
}
