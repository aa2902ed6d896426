#pragma once

#include "link/Link.h"

#include <QFile>
#include <QString>

namespace vesk {

// `--trace FILE`: every frame written and every reply parsed, time-stamped, in hex, with bus
// messages decoded. Passwords and key material are masked before they reach the file, which is
// created readable by its owner only.
class LinkTraceFile final : public LinkTrace {
public:
    LinkTraceFile(const QString& path, const Link& link);
    bool isOpen() const { return file_.isOpen(); }
    QString errorString() const { return file_.errorString(); }

    void sent(int64_t ms, std::span<const uint8_t> bytes) override;
    void received(int64_t ms, std::span<const uint8_t> bytes) override;
    void note(int64_t ms, const QString& text) override;

private:
    void line(int64_t ms, const char* direction, const QString& text);

    QFile file_;
    const Link& link_;
    int64_t origin_;
};

} // namespace vesk
