/*
 * Collects counts from the server's threads and prints them as Prometheus text. The maps and the
 * replay figures change under one mutex, which text() also holds while it prints, so a replay's
 * count, sum and buckets agree with each other. The queue length and the ranked count are atomics
 * outside that lock and may be a moment newer.
 */
#include "metrics.h"

#include <sstream>

namespace server {

void Metrics::request(const std::string& route, int status) {
    std::lock_guard lock(mutex_);
    // The first use of a route and status creates the entry at zero. Entries are not removed, so
    // labels should come from a small fixed set, not from raw request paths.
    ++requests_[{route, status}];
}

void Metrics::refusal(const std::string& reason) {
    std::lock_guard lock(mutex_);
    ++refusals_[reason];
}

void Metrics::verification(const std::string& outcome, double cpuSeconds, double wallSeconds) {
    std::lock_guard lock(mutex_);
    ++verifications_[outcome];
    verifyCpuSeconds_ += cpuSeconds;
    verifyWallSeconds_ += wallSeconds;
    ++verifyCount_;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        // Prometheus buckets are cumulative, so a replay counts in each bucket whose bound it
        // fits: 0.3 s raises 0.5, 1, 2.5 and 10. One of 12 s raises none and shows only under
        // +Inf.
        if (wallSeconds <= kBuckets[i]) ++wallBuckets_[i];
    }
}

std::string Metrics::text() const {
    std::lock_guard lock(mutex_);
    std::ostringstream out;
    out << "# HELP kavaroo_requests_total HTTP requests answered, by route and status.\n"
           "# TYPE kavaroo_requests_total counter\n";
    for (const auto& [key, n] : requests_) {
        out << "kavaroo_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} " << n << "\n";
    }
    out << "# HELP kavaroo_refusals_total Runs refused, by reason.\n# TYPE kavaroo_refusals_total counter\n";
    for (const auto& [reason, n] : refusals_)
        out << "kavaroo_refusals_total{reason=\"" << reason << "\"} " << n << "\n";
    out << "# HELP kavaroo_verifications_total Replays finished, by outcome.\n"
           "# TYPE kavaroo_verifications_total counter\n";
    for (const auto& [outcome, n] : verifications_) {
        out << "kavaroo_verifications_total{outcome=\"" << outcome << "\"} " << n << "\n";
    }
    out << "# HELP kavaroo_verification_cpu_seconds_total CPU time of the replaying workers.\n"
           "# TYPE kavaroo_verification_cpu_seconds_total counter\n"
           "kavaroo_verification_cpu_seconds_total "
        << verifyCpuSeconds_ << "\n";
    out << "# HELP kavaroo_verification_seconds Wall time of a replay, queueing excluded.\n"
           "# TYPE kavaroo_verification_seconds histogram\n";
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        out << "kavaroo_verification_seconds_bucket{le=\"" << kBuckets[i] << "\"} " << wallBuckets_[i] << "\n";
    }
    // The +Inf bucket has to equal the count, so both print the same variable.
    out << "kavaroo_verification_seconds_bucket{le=\"+Inf\"} " << verifyCount_ << "\n"
        << "kavaroo_verification_seconds_sum " << verifyWallSeconds_ << "\n"
        << "kavaroo_verification_seconds_count " << verifyCount_ << "\n";
    out << "# HELP kavaroo_verification_queue_length Runs waiting for a worker.\n"
           "# TYPE kavaroo_verification_queue_length gauge\n"
           "kavaroo_verification_queue_length "
        << queueLength_.load() << "\n";
    out << "# HELP kavaroo_runs_ranked_total Runs ranked.\n# TYPE kavaroo_runs_ranked_total counter\n"
           "kavaroo_runs_ranked_total "
        << ranked_.load() << "\n";
    return out.str();
}

}  // namespace server
