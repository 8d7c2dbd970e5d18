/*
 * Checks how WindowsShutDown turns the permission reported by a power control into a request and a
 * result. A table of rows feeds a fake control with a canned permission and a canned answer. After
 * each call the test compares the returned value and the list of requests the fake collected.
 */
#include "system/shutdown.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tervane::system {
namespace {

// Records what would have been asked of the session manager; powers nothing off.
class FakePowerControl final : public PowerControl
{
public:
    FakePowerControl(PowerOffPermission permission, bool accepts)
        : m_permission(permission)
        , m_accepts(accepts)
    {
    }
    PowerOffPermission CanPowerOff() override { return m_permission; }
    bool PowerOff(bool interactive) override
    {
        // Recorded before the canned answer is returned, so a request that is turned down still
        // counts as made.
        Requests.push_back(interactive);
        return m_accepts;
    }
    std::vector<bool> Requests;

private:
    PowerOffPermission m_permission;
    bool m_accepts;
};

TEST(ShutdownTest, PowerOffIsRequestedOnlyWhenPermitted)
{
    struct Row
    {
        const char* Intent;
        PowerOffPermission Permission;
        bool Accepts;
        bool Result;
        std::optional<bool> Interactive; // empty: no request at all
    };
    const std::vector<Row> rows = {
        {"allowed: a request without asking", PowerOffPermission::Allowed, true, true, false},
        {"needs approval: the agent may ask", PowerOffPermission::NeedsApproval, true, true,
         true},
        {"refused: nothing is requested", PowerOffPermission::Refused, true, false, {}},
        {"request turned down: failure", PowerOffPermission::Allowed, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Intent);
        FakePowerControl control(row.Permission, row.Accepts);
        EXPECT_EQ(WindowsShutDown(control), row.Result);
        // Tests whether a value is present, not whether it is true: a row expecting false still
        // compares the whole list, which also catches a second request.
        if (row.Interactive)
            EXPECT_EQ(control.Requests, std::vector<bool>{*row.Interactive});
        else
            EXPECT_TRUE(control.Requests.empty());
    }
}

} // namespace
} // namespace tervane::system
