#pragma once

// What the workbench's benchmarks share: the application drawn off screen unless a platform
// was chosen, and one large file of random bytes.
#include "ui/ErrorGuard.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

class TBenchApplication {
public:
    TBenchApplication(int& argc, char** argv) : application_(OffscreenUnlessChosen(argc), argv) {
        SetApplicationTitle(QStringLiteral("Velkora Deluxe Edition"));
    }

private:
    // The platform has to be chosen before the application is made.
    static int& OffscreenUnlessChosen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication application_;
};

// 1 GiB unless VELKORA_BENCH_FILE_MIB says otherwise, in /dev/shm when there is one, so the
// disk does not decide the figures. Written before anything is timed, so it starts in the page
// cache. The file and the outputs named after it go with the object.
class TBenchFile {
public:
    TBenchFile() {
        const std::filesystem::path shm("/dev/shm");
        folder_ = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        name_ = (folder_ / ("velkora-bench-" + std::to_string(::getpid()))).string();
        const qint64 mib = qEnvironmentVariableIntValue("VELKORA_BENCH_FILE_MIB");
        mebibytes_ = mib > 0 ? mib : 1024;
        std::vector<char> block(1024 * 1024);
        std::mt19937 random(1);
        for (char& c : block)
            c = static_cast<char>(random());
        std::ofstream out(name_, std::ios::binary);
        for (qint64 i = 0; i < mebibytes_; ++i)
            out.write(block.data(), std::ssize(block));
    }
    ~TBenchFile() {
        const std::string stem = std::filesystem::path(name_).filename().string();
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored))
            if (entry.path().filename().string().rfind(stem, 0) == 0)
                std::filesystem::remove(entry.path(), ignored);
    }
    TBenchFile(const TBenchFile&) = delete;
    TBenchFile& operator=(const TBenchFile&) = delete;

    const std::string& Name() const { return name_; }
    qint64 Mebibytes() const { return mebibytes_; }
    qint64 Bytes() const { return mebibytes_ * 1024 * 1024; }

private:
    std::filesystem::path folder_;
    std::string name_;
    qint64 mebibytes_;
};
