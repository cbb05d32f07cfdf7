#pragma once
// A folder of this fuzzing process for the files an input becomes; removed when it ends.
// It lies in $WEVO_FUZZ_TMP when set (scripts/run-fuzz.sh clears that after a crash), otherwise
// in /dev/shm when the machine has it, so that SQLite's syncs cost nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace wevo::fuzz {

namespace fs = std::filesystem;

// A fault the input revealed: said on stderr, then the process aborts, which libFuzzer reports
// as a crash and keeps the input of.
[[noreturn]] inline void Befund(const std::string& was) {
    std::cerr << "Befund: " << was << std::endl;
    std::abort();
}

class FuzzOrdner {
  public:
    FuzzOrdner() {
        const char* vorgabe = std::getenv("WEVO_FUZZ_TMP");
        const fs::path basis = vorgabe && *vorgabe            ? fs::path(vorgabe)
                               : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                              : fs::temp_directory_path();
        std::string muster = (basis / "wevo-fuzz-XXXXXX").string();
        if (!::mkdtemp(muster.data())) Befund("no folder for the input files in " + muster);
        pfad_ = muster;
    }
    ~FuzzOrdner() {
        std::error_code ignoriert;
        fs::remove_all(pfad_, ignoriert);
    }
    FuzzOrdner(const FuzzOrdner&) = delete;
    FuzzOrdner& operator=(const FuzzOrdner&) = delete;

    const fs::path& pfad() const { return pfad_; }

    // Empties the folder, so nothing of the last input stays behind.
    void leere() const {
        for (const auto& eintrag : fs::directory_iterator(pfad_)) fs::remove_all(eintrag.path());
    }

    // Whether the folder holds exactly the named files.
    bool haeltGenau(std::initializer_list<std::string> namen) const {
        std::size_t anzahl = 0;
        for (const auto& eintrag : fs::directory_iterator(pfad_)) {
            ++anzahl;
            if (std::find(namen.begin(), namen.end(), eintrag.path().filename().string()) ==
                namen.end())
                return false;
        }
        return anzahl == namen.size();
    }

    // Writes the input as a file of the folder and returns its path.
    std::string schreibe(const std::string& name, const std::uint8_t* daten,
                         std::size_t laenge) const {
        const auto datei = pfad_ / name;
        std::ofstream aus(datei, std::ios::binary | std::ios::trunc);
        aus.write(reinterpret_cast<const char*>(daten), static_cast<std::streamsize>(laenge));
        if (!aus) Befund("cannot write " + datei.string());
        return datei.string();
    }

  private:
    fs::path pfad_;
};

// One folder for the whole process; libFuzzer's jobs and workers are processes of their own.
inline const FuzzOrdner& Ordner() {
    static const FuzzOrdner ordner;
    return ordner;
}

}  // namespace wevo::fuzz
