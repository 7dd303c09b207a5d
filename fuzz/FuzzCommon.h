// What the libFuzzer targets share: the work budget and how a broken check is reported.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "tests/support/ConvertAll.h"

namespace trivert::fuzzing {

// Vertices and faces over all objects up to which an input goes on past the load. The
// loader's own work is bounded by the input's counts (at most 100 objects of 65535
// entries); what follows (seam splitting, the writers, second loads) runs only for scenes
// this small, which keeps every input within a few milliseconds. The heavy legitimate
// scenes are run in full by the corpus regression test instead.
inline constexpr WorkBudget FUZZ_BUDGET{4000};

// A store in its initial state for one input, built in memory kept from input to input:
// a store is about 64 KB, and fresh pages for it on every input (page faults, the
// sanitizer's bookkeeping for a block that large) cost more than the load of a small file.
// The store is destroyed again when the input is done, arrays and all, so no input sees
// anything of the one before.
class FreshStore {
public:
    // Slots 0 and 1 are two different stores.
    explicit FreshStore(int slot = 0) : store_(std::construct_at(reinterpret_cast<SceneStore*>(Memory(slot)))) {}
    ~FreshStore() { std::destroy_at(store_); }
    FreshStore(const FreshStore&) = delete;
    FreshStore& operator=(const FreshStore&) = delete;
    SceneStore& operator*() const { return *store_; }
    SceneStore* operator->() const { return store_; }

private:
    static void* Memory(int slot) {
        static void* const memory[2] = {::operator new (sizeof(SceneStore), std::align_val_t{alignof(SceneStore)}),
                                        ::operator new (sizeof(SceneStore), std::align_val_t{alignof(SceneStore)})};
        return memory[slot & 1];
    }
    SceneStore* store_;
};

[[noreturn]] inline void Fail(const char* target, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", target, problem.c_str());
    std::abort();
}

}  // namespace trivert::fuzzing
