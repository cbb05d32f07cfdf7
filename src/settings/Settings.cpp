/*
 * Reads and writes settings through a store, and implements the in-memory one. The named settings
 * and the registry-style functions pass a folder and a name to the store; the memory store joins
 * both into one map key after SettingsKey has unified the folder. Reads turn exceptions into a
 * fallback value, whereas writes let them reach the caller.
 */
#include "settings/Settings.h"

#include <charconv>
#include <exception>

namespace wevo {

namespace {

// Unifying the folder here lets "\Software\WeVO" and "Software/WeVO/" reach the same entry. The
// name is appended unchanged.
std::string fullName(std::string_view key, std::string_view name) {
    return SettingsKey(key) + "/" + std::string(name);
}

}  // namespace

std::optional<std::string> MemorySettingsStore::readText(std::string_view key,
                                                         std::string_view name) {
    const auto it = texts_.find(fullName(key, name));
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::writeText(std::string_view key, std::string_view name,
                                    std::string_view value) {
    texts_[fullName(key, name)] = std::string(value);
}

std::optional<std::int64_t> MemorySettingsStore::readInteger(std::string_view key,
                                                             std::string_view name) {
    const auto it = integers_.find(fullName(key, name));
    if (it == integers_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::writeInteger(std::string_view key, std::string_view name,
                                       std::int64_t value) {
    // Integers live in their own map, so a text of the same name neither hides nor replaces this
    // value.
    integers_[fullName(key, name)] = value;
}

std::string SettingsKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        const char d = c == '\\' ? '/' : c;
        // A separator is skipped at the start and after another one: "\A\\B\" builds "A/B/", and
        // the step after the loop removes the last slash. Since runs are collapsed, one removal is
        // enough.
        if (d == '/' && (out.empty() || out.back() == '/')) continue;
        out += d;
    }
    if (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string ReadRegistryString(SettingsStore& store, std::string_view key, std::string_view name) {
    try {
        return store.readText(key, name).value_or("");
    } catch (const std::exception&) {
        return {};
    }
}

bool ReadRegistryBool(SettingsStore& store, std::string_view key, std::string_view name) {
    try {
        return store.readInteger(key, name).value_or(0) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

void WriteRegistryString(SettingsStore& store, std::string_view key, std::string_view name,
                         std::string_view value) {
    store.writeText(key, name, value);
}

void WriteRegistryBool(SettingsStore& store, std::string_view key, std::string_view name,
                       bool value) {
    store.writeInteger(key, name, value ? 1 : 0);
}

std::string TextSetting::Read(SettingsStore& store) const {
    try {
        // A stored empty text counts as a value and is returned; the default applies only when
        // nothing is stored or the read throws.
        if (auto v = store.readText(ProgramKey, Name)) return *v;
    } catch (const std::exception&) {
    }
    return std::string(Default);
}

void TextSetting::Write(SettingsStore& store, std::string_view value) const {
    WriteRegistryString(store, ProgramKey, Name, value);
}

bool BoolSetting::Read(SettingsStore& store) const {
    try {
        // Any stored number other than 0 reads as true.
        if (auto v = store.readInteger(ProgramKey, Name)) return *v != 0;
    } catch (const std::exception&) {
    }
    return Default;
}

void BoolSetting::Write(SettingsStore& store, bool value) const {
    WriteRegistryBool(store, ProgramKey, Name, value);
}

int ReadFormScalePercent(SettingsStore& store) {
    // Read without the setting's own default, so that missing, failed and stored empty values all
    // arrive as empty text and take the default in one place.
    std::string text = ReadRegistryString(store, ProgramKey, FormScaleFactor.Name);
    if (text.empty()) text = FormScaleFactor.Default;
    int percent = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), percent);
    // "125" gives 125, while "125%" stops before the end and a number too large for int sets an
    // error, so both give 100. The range is not limited: "-50" is returned as -50.
    if (ec != std::errc() || end != text.data() + text.size()) return 100;
    return percent;
}

}  // namespace wevo
