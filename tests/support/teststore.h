#pragma once

#include <QString>

#include <memory>

// A settings store of the test's own, empty at first: a file in a temporary folder on Linux, a
// key under HKEY_CURRENT_USER\Software\BrenvoTestStores on Windows, removed again at the end.
class TestStore
{
public:
    TestStore();
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // What SettingsStore takes as its location.
    QString location() const;
    // The values as a user's store holds them: no port value for an empty port (none chosen
    // yet), the Debug value only when `debug`.
    void set(const QString& port, bool debug, const QString& language = "EN");
    // A value's text; empty when it is absent.
    QString value(const char* name) const;

private:
    struct Place;
    std::unique_ptr<Place> m_place;
};
