#pragma once

#include "ui/toolkit/LiveInputState.h"

namespace testing_support
{
// Stands in for the system's live mouse and key state; installed for its own lifetime.
class FakeLiveInputState final : public vornak::ui::LiveInputState
{
public:
    FakeLiveInputState() : scope (*this) {}

    vornak::ui::LiveInput read() const override { return state; }

    vornak::ui::LiveInput state;

private:
    vornak::ui::ScopedLiveInputStateOverride scope;
};
} // namespace testing_support
