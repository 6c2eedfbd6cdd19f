#pragma once
// One server notification, read from a block of a code-15 message. The text
// (the block's bytes up to its first zero byte, or the whole block when it has
// none) is a list of lines ending at CR LF, CR or LF (a break at the very end
// adds no empty line): line 0 the sender's client id, line 1 the kind, then
// the parameters. A text of fewer than two lines reads as sender 0, kind 0.
//
// The object stands behind two interfaces: NUQ_UserNotify reads it,
// NUQ_AdminNotify also builds it and moves it to and from its text. Status
// results are S_OK, E_INVALIDARG and E_FAIL (access_rights.h). Main thread
// only; the reference count alone is changed atomically.

#include "tessaly/link/access_rights.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Reading a notification.
class NUQ_UserNotify
{
public:
    virtual std::int32_t GetSender() const = 0;
    virtual std::int32_t GetKind() const = 0;
    virtual std::int32_t GetParamCount() const = 0;
    // Parameter i's text; empty when i is out of range.
    virtual std::string GetParam(std::int32_t i) const = 0;
    // Parameter i as an integer; 0 when out of range or not a number.
    virtual std::int32_t GetParamInt(std::int32_t i) const = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    virtual ~NUQ_UserNotify() = default;
};

// Building a notification and moving it to and from its text.
class NUQ_AdminNotify : public NUQ_UserNotify
{
public:
    virtual std::int32_t SetSender(std::int32_t sender) = 0;
    virtual std::int32_t SetKind(std::int32_t kind) = 0;
    virtual std::int32_t SetParam(std::int32_t i, const char *text) = 0;
    virtual std::int32_t SetParamInt(std::int32_t i, std::int32_t value) = 0;
    virtual std::int32_t AddParam(const char *text) = 0;
    virtual std::int32_t AddParamInt(std::int32_t value) = 0;
    virtual std::int32_t MoveParam(std::int32_t from, std::int32_t to) = 0;
    virtual std::int32_t DeleteParam(std::int32_t i) = 0;
    virtual std::int32_t LoadFromBuffer(const std::uint8_t *bytes, std::int64_t length) = 0;
    virtual std::int64_t GetBufferSize() const = 0;
    virtual std::int32_t SaveToBuffer(std::uint8_t *buffer, std::int64_t length) const = 0;
    virtual std::int32_t Assign(const NUQ_UserNotify *other) = 0;
    virtual std::int32_t Clear() = 0;

protected:
    ~NUQ_AdminNotify() override = default;
};

// The notification object. Created with reference count 1 and cleared;
// Release at 0 deletes it (so only a heap object may be released to 0), and
// its holder may also keep it on the stack or delete it outright.
class NUQ_AdminNotify_impl : public NUQ_AdminNotify
{
public:
    NUQ_AdminNotify_impl() { Clear(); }
    ~NUQ_AdminNotify_impl() override = default;
    NUQ_AdminNotify_impl(const NUQ_AdminNotify_impl &) = delete;
    NUQ_AdminNotify_impl &operator=(const NUQ_AdminNotify_impl &) = delete;

    std::int32_t GetSender() const override { return LineInt(0); }
    std::int32_t GetKind() const override { return LineInt(1); }
    std::int32_t GetParamCount() const override
    {
        return static_cast<std::int32_t>(Lines.size()) - 2;
    }
    std::string GetParam(std::int32_t i) const override;
    std::int32_t GetParamInt(std::int32_t i) const override;
    std::int32_t AddRef() override;
    // At 0 deletes the object and returns 0; never returns below 0.
    std::int32_t Release() override;

    // S_OK.
    std::int32_t SetSender(std::int32_t sender) override;
    std::int32_t SetKind(std::int32_t kind) override;
    // i; −1 for no text or i out of range.
    std::int32_t SetParam(std::int32_t i, const char *text) override;
    // i; −1 for i out of range.
    std::int32_t SetParamInt(std::int32_t i, std::int32_t value) override;
    // The new parameter's index; −1 for no text.
    std::int32_t AddParam(const char *text) override;
    std::int32_t AddParamInt(std::int32_t value) override;
    // Takes parameter `from` out and puts it in at `to`; `to`, or −1 when
    // either is out of range.
    std::int32_t MoveParam(std::int32_t from, std::int32_t to) override;
    // The new parameter count; −1 for i out of range.
    std::int32_t DeleteParam(std::int32_t i) override;
    // Reads a block: S_OK; E_INVALIDARG (cleared) for no bytes or a length of
    // 0 or less; E_FAIL (cleared) for fewer than two lines. Never reads past
    // `length` bytes.
    std::int32_t LoadFromBuffer(const std::uint8_t *bytes, std::int64_t length) override;
    // The whole text, every line followed by CR LF, plus its zero byte.
    std::int64_t GetBufferSize() const override;
    // Copies the text and its zero byte: E_INVALIDARG for no buffer or a
    // length other than GetBufferSize; E_FAIL on a failure.
    std::int32_t SaveToBuffer(std::uint8_t *buffer, std::int64_t length) const override;
    // Becomes a copy of the other's sender, kind and parameters:
    // E_INVALIDARG for none; cleared and E_FAIL on a failure.
    std::int32_t Assign(const NUQ_UserNotify *other) override;
    // Two lines, "0" and "0"; S_OK.
    std::int32_t Clear() override;

    std::vector<std::string> Lines;
    std::atomic<std::int32_t> RefCount{1};

private:
    std::int32_t LineInt(std::size_t index) const;
    bool HasParam(std::int32_t i) const { return i >= 0 && i < GetParamCount(); }
};

// A decimal int32 (blanks around allowed); 0 when the text is not one.
std::int32_t NUQ_TextToInt(const std::string &text);
