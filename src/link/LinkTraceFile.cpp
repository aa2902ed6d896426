/*
 * Writes a link trace to a text file, one line per sent frame, received reply or note. Each line
 * is stamped with the milliseconds since construction and a direction mark. The last sent frame is
 * kept so that a reply can be described against its request. Both directions use the wire format
 * for the link's adapter kind and mode, masked as set at construction.
 */
#include "link/LinkTraceFile.h"

#include "link/TraceFormat.h"

namespace vesk {

LinkTraceFile::LinkTraceFile(const QString& path, const Link& link, trace::Masking masking)
    : file_(path), link_(link), masking_(masking), origin_(link.clock().nowMs()) {
    // The permissions passed to open apply only when the file is created, so setPermissions also
    // makes an existing file owner-only.
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void LinkTraceFile::line(int64_t ms, const char* direction, const QString& text) {
    if (!file_.isOpen())
        return;
    // The offset is right-aligned in 8 columns: a frame 1234 ms after construction reads "    1234
    // ms > ".
    const QString stamp = QStringLiteral("%1 ms %2 ").arg(ms - origin_, 8).arg(QLatin1String(direction));
    file_.write((stamp + text + QLatin1Char('\n')).toUtf8());
    file_.flush(); // a crash must not take the last frames with it
}

void LinkTraceFile::sent(int64_t ms, std::span<const uint8_t> bytes) {
    // The copy outlives the caller's span, because the next received() decodes against it.
    lastSent_.assign(bytes.begin(), bytes.end());
    line(ms, ">", trace::DescribeSent(bytes, trace::WireFor(link_.adapterKind(), link_.mode()), masking_));
}

void LinkTraceFile::received(int64_t ms, std::span<const uint8_t> bytes) {
    line(ms, "<",
         trace::DescribeReceived(bytes, trace::WireFor(link_.adapterKind(), link_.mode()), lastSent_,
                                 masking_));
}

void LinkTraceFile::note(int64_t ms, const QString& text) {
    line(ms, "#", text);
}

} // namespace vesk
