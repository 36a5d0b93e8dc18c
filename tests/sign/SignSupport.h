#pragma once

#include "sign/SignText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

// A folder where the reference programs and the library meet over files.
class SignFolder : public testing::Test {
protected:
    TempDir dir;

    std::string File(const std::string& name) const { return dir.File(name); }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const { return Source(name).Text; }
    velsign::TSourceText Source(const std::string& name) const {
        return velsign::ReadSourceFile(File(name));
    }

    // A shell command line run in the folder, its output thrown away; its exit status.
    int Shell(const std::string& command) const {
        const int raw = std::system(
            ("cd '" + dir.Path().string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};
