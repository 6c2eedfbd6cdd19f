#pragma once
// The default locale (QLocale::setDefault) is process-wide: a test that
// changes it holds one of these, which gives the earlier one back however
// the test ends.

#include <QLocale>

namespace test_support {

class DefaultLocaleGuard
{
public:
    DefaultLocaleGuard() = default;
    // Makes `locale` the default until the guard goes.
    explicit DefaultLocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocaleGuard() { QLocale::setDefault(Saved); }
    DefaultLocaleGuard(const DefaultLocaleGuard &) = delete;
    DefaultLocaleGuard &operator=(const DefaultLocaleGuard &) = delete;

private:
    QLocale Saved; // the default when the guard was made
};

} // namespace test_support
