/*
 * Turns the fault variables into a plan and decides, call by call, which operations the plan hits.
 * FromEnvironment parses the values, while Fingerprint keeps their raw text so that a caller can
 * see a change without parsing. Reset loads a plan into the injector and sets its counters to
 * zero; from then on each query takes the next number from an atomic counter and compares it with
 * the plan.
 */
#include "devsim/fault_plan.h"

#include <algorithm>
#include <cstdlib>

namespace tervane::devsim {

namespace {

struct FailVariable
{
    FaultOp Op;
    const char* Name;
};

constexpr FailVariable kFailVariables[] = {
    {FaultOp::Open, "TERVANE_DEVSIM_FAIL_OPEN"},
    {FaultOp::Read, "TERVANE_DEVSIM_FAIL_READ"},
    {FaultOp::Write, "TERVANE_DEVSIM_FAIL_WRITE"},
    {FaultOp::Delete, "TERVANE_DEVSIM_FAIL_DELETE"},
    {FaultOp::Move, "TERVANE_DEVSIM_FAIL_MOVE"},
    {FaultOp::RemoveDirectory, "TERVANE_DEVSIM_FAIL_RMDIR"},
    {FaultOp::CreateDirectory, "TERVANE_DEVSIM_FAIL_MKDIR"},
    {FaultOp::Find, "TERVANE_DEVSIM_FAIL_FIND"},
    {FaultOp::FindNext, "TERVANE_DEVSIM_FAIL_FIND_NEXT"},
};

// FromEnvironment reads these by name; the list serves Fingerprint alone. A new variable has to be
// added in both places, or a change to it goes unnoticed at the next start.
constexpr const char* kOtherVariables[] = {
    "TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES",
    "TERVANE_DEVSIM_ZERO_READS",
    "TERVANE_DEVSIM_ZERO_READS_AFTER",
    "TERVANE_DEVSIM_ZERO_SIZES",
};

// "3" or "2,5,9"; anything that is not a positive number is ignored.
std::vector<uint64_t> ParseList(const char* text)
{
    std::vector<uint64_t> numbers;
    if (text == nullptr)
        return numbers;
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(p, &end, 10);
        // No number starts here: step over one character, or the loop would never end. Any
        // separator works this way, so "2,,x9" gives 2 and 9.
        if (end == p) {
            ++p;
            continue;
        }
        // Calls are counted from 1, so a 0 could never match.
        if (n > 0)
            numbers.push_back(n);
        p = end;
    }
    return numbers;
}

uint64_t ParseCount(const char* text)
{
    return text == nullptr ? 0 : std::strtoull(text, nullptr, 10);
}

std::size_t Index(FaultOp op)
{
    return static_cast<std::size_t>(op);
}

} // namespace

FaultPlan FaultPlan::FromEnvironment(const std::function<const char*(const char*)>& lookup)
{
    FaultPlan plan;
    for (const FailVariable& variable : kFailVariables)
        plan.FailCalls[Index(variable.Op)] = ParseList(lookup(variable.Name));
    // Unset or empty keeps the default of -1, which means never. "0" is a real limit: the first
    // write that is not empty pulls the plug.
    if (const char* bytes = lookup("TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES");
        bytes != nullptr && *bytes != '\0')
        plan.DisconnectAfterBytes = static_cast<int64_t>(ParseCount(bytes));
    plan.ZeroReads = ParseCount(lookup("TERVANE_DEVSIM_ZERO_READS"));
    plan.ZeroReadsAfter = ParseCount(lookup("TERVANE_DEVSIM_ZERO_READS_AFTER"));
    plan.ZeroSizes = ParseCount(lookup("TERVANE_DEVSIM_ZERO_SIZES"));
    return plan;
}

std::string FaultPlan::Fingerprint(const std::function<const char*(const char*)>& lookup)
{
    std::string print;
    // Unset gives "NAME-" and set but empty gives "NAME=", so going from one to the other counts
    // as a change.
    const auto add = [&](const char* name) {
        const char* value = lookup(name);
        print += name;
        print += value ? std::string("=") + value : std::string("-");
        print += '\n';
    };
    for (const FailVariable& variable : kFailVariables)
        add(variable.Name);
    for (const char* name : kOtherVariables)
        add(name);
    return print;
}

// The plan is replaced without a lock, so no other thread may be querying the injector meanwhile.
void FaultInjector::Reset(const FaultPlan& plan)
{
    m_plan = plan;
    for (auto& calls : m_calls)
        calls = 0;
    m_reads = 0;
    m_sizes = 0;
    m_written = 0;
    m_pulled = false;
}

bool FaultInjector::ShouldFail(FaultOp op)
{
    // The atomic increment gives each call its own number, so two threads cannot both be the third
    // call.
    const uint64_t call = ++m_calls[Index(op)];
    const std::vector<uint64_t>& fails = m_plan.FailCalls[Index(op)];
    return std::find(fails.begin(), fails.end(), call) != fails.end();
}

bool FaultInjector::ShouldReadZero()
{
    const uint64_t read = ++m_reads;
    // With ZeroReadsAfter 3 and ZeroReads 2, reads 4 and 5 come back empty.
    return read > m_plan.ZeroReadsAfter && read <= m_plan.ZeroReadsAfter + m_plan.ZeroReads;
}

bool FaultInjector::ShouldReportZeroSize()
{
    return ++m_sizes <= m_plan.ZeroSizes;
}

// With a limit of 100 and two writes of 60, the first passes whole (total 60). The second would
// reach 120, so it sets pullPlug and may write 40. Reaching exactly 100 does not pull the plug;
// the next byte does.
uint64_t FaultInjector::AllowedWrite(uint64_t toWrite, bool& pullPlug)
{
    pullPlug = false;
    if (m_plan.DisconnectAfterBytes < 0 || m_pulled)
        return toWrite;
    const auto limit = static_cast<uint64_t>(m_plan.DisconnectAfterBytes);
    const uint64_t before = m_written.fetch_add(toWrite);
    if (before + toWrite <= limit || (before + toWrite == 0))
        return toWrite;
    // Of several writes that pass the limit at once, the exchange lets one pull the plug; the
    // others are left whole.
    if (m_pulled.exchange(true))
        return toWrite;
    pullPlug = true;
    return before >= limit ? 0 : limit - before;
}

} // namespace tervane::devsim
