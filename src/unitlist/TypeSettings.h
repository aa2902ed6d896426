#pragma once

#include <memory>
#include <utility>

namespace vesk {

// Settings record of one reader-type unit (RT37, PN512, ZL9, ...). The unit record owns exactly one
// and copies it with the unit, so a copied unit never shares settings with the original.
class TypeSettings {
public:
    virtual ~TypeSettings() = default;
    virtual int unitType() const = 0;
    virtual std::unique_ptr<TypeSettings> clone() const = 0;

protected:
    TypeSettings() = default;
    TypeSettings(const TypeSettings&) = default;
    TypeSettings& operator=(const TypeSettings&) = default;
    // Lets records default their own comparison; comparing two records through the base would
    // compare nothing, hence not public.
    bool operator==(const TypeSettings&) const = default;
    template <class Derived, int TypeCode> friend class TypeSettingsOf;
};

// Base for concrete records: supplies unitType() and clone() from the record's own type.
template <class Derived, int TypeCode> class TypeSettingsOf : public TypeSettings {
public:
    static constexpr int kUnitType = TypeCode;
    int unitType() const override { return TypeCode; }
    std::unique_ptr<TypeSettings> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

protected:
    bool operator==(const TypeSettingsOf&) const = default;
    friend Derived;
};

// Owning pointer with value semantics: copying clones the record, moving hands it over.
class TypeSettingsPtr {
public:
    TypeSettingsPtr() = default;
    TypeSettingsPtr(std::nullptr_t) {}
    explicit TypeSettingsPtr(std::unique_ptr<TypeSettings> p) : p_(std::move(p)) {}
    TypeSettingsPtr(const TypeSettingsPtr& other) : p_(other.p_ ? other.p_->clone() : nullptr) {}
    TypeSettingsPtr(TypeSettingsPtr&&) noexcept = default;
    TypeSettingsPtr& operator=(const TypeSettingsPtr& other) {
        if (this != &other)
            p_ = other.p_ ? other.p_->clone() : nullptr;
        return *this;
    }
    TypeSettingsPtr& operator=(TypeSettingsPtr&&) noexcept = default;
    TypeSettingsPtr& operator=(std::unique_ptr<TypeSettings> p) {
        p_ = std::move(p);
        return *this;
    }

    TypeSettings* get() const { return p_.get(); }
    TypeSettings& operator*() const { return *p_; }
    TypeSettings* operator->() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { p_.reset(); }

    // The record as its concrete type; nullptr when absent or of another type.
    template <class T> T* as() const {
        return p_ && p_->unitType() == T::kUnitType ? static_cast<T*>(p_.get()) : nullptr;
    }

private:
    std::unique_ptr<TypeSettings> p_;
};

} // namespace vesk
