// One Qt application object for a whole test program, made before the first test and
// deleted after the last. `App` is QCoreApplication, or QApplication for window tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qim::test {

template <typename App>
class QtAppEnvironment : public ::testing::Environment {
  public:
    explicit QtAppEnvironment(std::string name) : name_(std::move(name)) {}

    void SetUp() override {
        // A test program of windows and the bus makes its QApplication first.
        if (App::instance() != nullptr) return;
        // The application keeps these for its lifetime.
        argv_[0] = name_.data();
        app_ = std::make_unique<App>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<App> app_;
};

}  // namespace qim::test
