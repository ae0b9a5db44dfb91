/*
 * Keeps the store as a file in a temporary directory that goes with the object.
 */
#include "teststore.h"

#include <QTemporaryDir>

struct TestStore::Place {
    QTemporaryDir dir;
};

TestStore::TestStore() : m_place(std::make_unique<Place>()) {}

TestStore::~TestStore() = default;

QString TestStore::location() const
{
    return m_place->dir.filePath("Brenvo.conf");
}
