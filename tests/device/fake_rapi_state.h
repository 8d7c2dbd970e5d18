// The scriptable state of the fake device library, shared by the library and the tests that
// load it (the tests reach it through the exported FakeRapiState()).
#pragma once

#include <cstdint>

struct FakeRapiState
{
    // Behaviour.
    int32_t initExResult;
    int32_t connected;
    int32_t regCreateFailures; // the next N CeRegCreateKeyEx calls fail
    int32_t regQueryFailures;  // the next N CeRegQueryValueEx calls fail
    char16_t deviceName[300];
    uint32_t deviceNameBytes;  // bytes CeRegQueryValueEx reports
    int32_t removeDirFailures; // the next N CeRemoveDirectory calls fail
    uint32_t attributes;       // CeGetFileAttributes' answer

    // Observations.
    int32_t initCalls;
    int32_t initExCalls;
    int32_t uninitCalls;
    int32_t versionCalls;
    int32_t regCloseCalls;
    int32_t removeDirCalls;
    uint32_t lastSetAttributes;
    char16_t lastPath[300];
};

extern "C" FakeRapiState* FakeRapiGetState();
extern "C" void FakeRapiReset();
