/*
 * Gives each store a registry key of its own, named by a new UUID, and deletes the key's whole
 * tree in the destructor.
 */
#include "teststore.h"

#include <QUuid>

#include <windows.h>

struct TestStore::Place {
    QString key =
        "Software\\BrenvoTestStores\\" + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TestStore::TestStore() : m_place(std::make_unique<Place>()) {}

TestStore::~TestStore()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(m_place->key.utf16()));
}

QString TestStore::location() const
{
    return "HKEY_CURRENT_USER\\" + m_place->key;
}
