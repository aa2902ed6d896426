#pragma once

#include "base/CodeTable.h"

#include <QString>

namespace vesk {

class DeviceContext;

// A reader's login as its transfers need it: the level the unit granted and the key of the
// challenge. At level 2 the reader moves its memory images enciphered with that key.
struct ReaderAccess {
    static constexpr int kEncipheredLevel = 2;

    int level = 0; // 0: no login
    LoginKey key{};

    bool granted() const { return level > 0; }
    bool enciphered() const { return level == kEncipheredLevel; }
};

// The readers' login (ReaderLoginExchange) with the password; errors shown when asked.
ReaderAccess LogInReader(DeviceContext& ctx, int unit, const QString& password, bool showErrors);

// The login with `password`, and while the unit refuses it the password prompt, whose answer is
// tried next and left in `password`. Silence or Cancel end it without a login. No messages of
// the exchange itself are shown.
ReaderAccess LogInReaderWithPrompt(DeviceContext& ctx, int unit, QString& password);

} // namespace vesk
