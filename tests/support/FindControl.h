#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace vesk::test {

// A control of a window by its objectName; a missing one fails the test that wanted it.
template <class T> T* find(QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace vesk::test
