/*
 * Merges the adapters of every added source into one indexed snapshot and records which source
 * listed each entry, so that open() can hand the entry back to that source. count() rebuilds the
 * snapshot. The index and location lookups read only the last snapshot.
 */
#include "link/AdapterCatalog.h"

namespace vesk {

void AdapterCatalog::addSource(std::unique_ptr<AdapterSource> source) {
    // A null source is dropped rather than stored.
    if (source)
        sources_.push_back(std::move(source));
}

int AdapterCatalog::count() {
    // Both vectors are rebuilt together, keeping owners_[i] the source of entries_[i].
    entries_.clear();
    owners_.clear();
    for (const auto& source : sources_) {
        for (AdapterInfo& info : source->list()) {
            entries_.push_back(std::move(info));
            owners_.push_back(source.get());
        }
    }
    return static_cast<int>(entries_.size());
}

std::optional<QString> AdapterCatalog::description(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return std::nullopt;
    const AdapterInfo& info = entries_[static_cast<size_t>(index)];
    // An unreadable description gives nullopt, never the placeholder text.
    if (!info.descriptionKnown)
        return std::nullopt;
    return info.description;
}

std::optional<QString> AdapterCatalog::location(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return std::nullopt;
    return entries_[static_cast<size_t>(index)].location;
}

std::unique_ptr<Transport> AdapterCatalog::open(const QString& location, FtStatus& status) {
    // The first entry with the location wins if two share it.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].location != location)
            continue;
        status = FtStatus::Ok;
        auto transport = owners_[i]->open(entries_[i], status);
        note_ = owners_[i]->takeOpenNote();
        // A source that fails without setting a status still yields a failure status.
        if (!transport && status == FtStatus::Ok)
            status = FtStatus::DeviceNotOpened;
        return transport;
    }
    // Only locations from the last count() are found.
    status = FtStatus::DeviceNotFound;
    return nullptr;
}

QString AdapterCatalog::takeOpenNote() {
    // The note is emptied as it is taken, so each remark is reported once.
    return std::exchange(note_, {});
}

} // namespace vesk
