// The consoles: the sinks every engine log line goes through.
#pragma once

#include <cstddef>
#include <cstdint>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    virtual bool Query(int first, int second) = 0;  // every console answers true
    __attribute__((format(printf, 2, 3))) virtual void Output(const char* format, ...) = 0;
};

// Standard output plus the -debugoutput file (debug console) or the -output file (output
// console), one line per call.
class TConsole : public tagIConsole {
public:
    constexpr explicit TConsole(bool debug) : m_debug(debug) {}
    bool Query(int, int) override { return true; }
    __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;

private:
    bool m_debug;
};

// Discards everything.
class DummyConsole : public tagIConsole {
public:
    constexpr DummyConsole() = default;
    bool Query(int, int) override { return true; }
    void Output(const char*, ...) override {}
};

// A growing text in memory, used to assemble reports.
class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    bool Query(int, int) override { return true; }
    __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;

    const char* Text() const { return m_text ? m_text : ""; }
    int32_t Capacity() const { return m_capacity; }

private:
    int32_t m_capacity;
    char* m_text;
};

extern tagIConsole* g_DebugConsole;    // engine progress and diagnostics
extern tagIConsole* g_OutputConsole;   // script output and error lines
extern tagIConsole* g_StartupConsole;  // start-up steps: silent unless -debugoutput

// Set-up once the command line is known: picks the start-up console and routes the
// allocator's messages through the consoles.
void Console_Init();

// Where the consoles' standard-output text goes; tests capture it here. Null restores
// standard output.
using ConsoleStdoutSink = void (*)(const char* text, size_t length);
ConsoleStdoutSink Console_SetStdoutSink(ConsoleStdoutSink sink);
