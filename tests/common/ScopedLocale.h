#pragma once
// The C library's locale switched for one scope, for tests that must run in
// a given locale whatever the machine's: the program's own numbers, letter
// case and collation then see that locale.  Messages stay in English.
//   TScopedLocale german("de_DE.UTF-8");
//   ASSERT_TRUE(german.Ok()) << german.Missing();
#include <clocale>
#include <string>

class TScopedLocale {
public:
    explicit TScopedLocale(const char* name)
        : FName(name), FSaved(std::setlocale(LC_ALL, nullptr)) {
        FOk = std::setlocale(LC_ALL, name) != nullptr;
        std::setlocale(LC_MESSAGES, "C");
    }
    ~TScopedLocale() { std::setlocale(LC_ALL, FSaved.c_str()); }
    TScopedLocale(const TScopedLocale&) = delete;
    TScopedLocale& operator=(const TScopedLocale&) = delete;

    bool Ok() const { return FOk; }
    std::string Missing() const {
        return "the locale " + FName + " is not installed; scripts/locales.sh makes it";
    }

private:
    std::string FName;
    std::string FSaved;
    bool FOk = false;
};
