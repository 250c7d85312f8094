#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace korvel {

template <typename Work> double secondsOf(const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One timed round of the work and one of what it is measured against per
// iteration, interleaved so that both see the same machine; the iteration's
// time is the work's. The counter named ratioName is the ratio of their
// medians, baseName the other's median in microseconds. Needs UseManualTime.
class MedianRatio {
public:
    MedianRatio(benchmark::State& state, std::string ratioName, std::string baseName)
        : m_state(state)
        , m_ratioName(std::move(ratioName))
        , m_baseName(std::move(baseName))
    {
    }
    MedianRatio(const MedianRatio&) = delete;
    MedianRatio& operator=(const MedianRatio&) = delete;
    ~MedianRatio()
    {
        if (m_work.empty())
            return;
        const double base = median(m_base);
        m_state.counters[m_ratioName] = median(m_work) / base;
        m_state.counters[m_baseName] = base * 1e6;
    }
    template <typename Work, typename Base> void round(const Work& work, const Base& base)
    {
        m_base.push_back(base());
        const double seconds = work();
        m_work.push_back(seconds);
        m_state.SetIterationTime(seconds);
    }

private:
    static double median(std::vector<double> values)
    {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }
    benchmark::State& m_state;
    std::string m_ratioName;
    std::string m_baseName;
    std::vector<double> m_work;
    std::vector<double> m_base;
};

} // namespace korvel
