#pragma once

#include "link/Link.h"
#include "link/TraceFormat.h"

#include <QFile>
#include <QString>

#include <vector>

namespace vesk {

// `--trace FILE`: every frame written and every reply parsed, time-stamped, in hex, with bus
// messages decoded. Passwords, keys and code tables are masked before they reach the file unless
// the caller asks for them (Masking::Nothing); the file is created readable by its owner only.
class LinkTraceFile final : public LinkTrace {
public:
    LinkTraceFile(const QString& path, const Link& link, trace::Masking masking = trace::Masking::Secrets);
    bool isOpen() const { return file_.isOpen(); }
    QString errorString() const { return file_.errorString(); }

    void sent(int64_t ms, std::span<const uint8_t> bytes) override;
    void received(int64_t ms, std::span<const uint8_t> bytes) override;
    void note(int64_t ms, const QString& text) override;

private:
    void line(int64_t ms, const char* direction, const QString& text);

    QFile file_;
    const Link& link_;
    trace::Masking masking_;
    std::vector<uint8_t> lastSent_; // the request a reply of the Ardel v1 protocol answers
    int64_t origin_;
};

} // namespace vesk
