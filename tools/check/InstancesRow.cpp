/*
 * Checks that instances and loads of the module leave no GL object and no thread behind. run first
 * takes a census of GL objects by kind and starts watching threads. It then goes through six
 * create, draw and delete cycles, judged against the census after the first cycle. Next, a pool of
 * 24 instances goes through deinitialise, initialise and a second deinitialise, and is then
 * deleted in a shuffled order. After an unload, ten reload and unload rounds follow. The census
 * after the first unload, compared with the one before anything, shows what the cycles and pool
 * left; a final census shows what the loads added. The row ends by loading the module again.
 */
#include "InstancesRow.h"

#include "CheckedModule.h"
#include "FrameStage.h"
#include "GLObjectCensus.h"
#include "ModuleThreads.h"
#include "RowJournal.h"

#include <algorithm>
#include <map>
#include <random>

namespace
{
// Far above the names a row of the check makes for itself.
constexpr GLuint nameBound = 8192;
// The first cycle sets the baseline, so growth is judged over the five cycles after it.
constexpr int cycles = 6;
constexpr int poolSize = 24;
constexpr int loads = 10;

} // namespace

std::string InstancesRow::what() const
{
    return "instances created and deleted, a pool of 24 through a global deinitialise deleted in random order, "
           "the module loaded and unloaded 10 times: no thread and no GL object left behind";
}

void InstancesRow::run(CheckedModule& checked, RowJournal& journal) const
{
    const LoadedModule& module = checked.module();
    constexpr int width = 48, height = 36;
    FrameStage stage(checked, width, height);
    // Fails on a non-success answer and on each GL error the frame raised.
    const auto frame = [&](FFInstanceID instance, const std::string& which)
    {
        const FFUInt32 answer = stage.frame(instance);
        if (answer != FF_SUCCESS)
            journal.fail("code 17 failed for " + which);
        for (const auto& error : stage.takeErrors())
            journal.fail("code 17 for " + which + " raised " + error);
    };
    // Deletes an instance with code 19 wrapped in checked.errors().during, as instantiation is,
    // then charges any GL errors to the deletion.
    const auto release = [&](FFInstanceID instance, const std::string& which)
    {
        stage.prepare();
        if (checked.errors().during([&] { return module.deinstantiate(instance); }) != FF_SUCCESS)
            journal.fail("code 19 failed for " + which);
        for (const auto& error : stage.takeErrors())
            journal.fail("code 19 for " + which + " raised " + error);
    };

    // What is alive before the module has made anything of its own.
    journal.step("counting threads and GL objects before the module's first instance");
    ModuleThreads threads;
    threads.begin();
    // Taken before the module's first instance, so everything the module makes later shows as
    // growth.
    const auto objectsBefore = GLObjectCensus::byKind(nameBound);

    // Created and deleted: whatever one instance leaves, every one leaves.
    std::map<std::string, int> afterFirst;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        const std::string which = "instance " + std::to_string(cycle + 1) + " of " + std::to_string(cycles);
        journal.step("creating, drawing and deleting " + which);
        stage.prepare();
        const FFInstanceID instance = checked.errors().during([&] { return checked.instantiate(width, height); });
        if (instance == nullptr)
        {
            journal.fail("code 18 refused " + which);
            return;
        }
        for (int f = 0; f < 3; ++f)
            frame(instance, which);
        release(instance, which);
        // glFinish lets the deletions complete before the census.
        glFinish();
        // The baseline is taken after the first cycle, not before it, so objects made once and
        // shared by all instances are not counted against each instance.
        if (cycle == 0)
            afterFirst = GLObjectCensus::byKind(nameBound);
    }
    const auto afterCycles = GLObjectCensus::byKind(nameBound);
    const std::string leaked = GLObjectCensus::growth(afterFirst, afterCycles);
    if (!leaked.empty())
        journal.fail("GL objects grew by " + leaked + " over " + std::to_string(cycles - 1) +
                     " instances created and deleted: each instance leaves some behind");

    // A pool that outlives the module's global deinitialise.
    std::vector<FFInstanceID> pool;
    for (int i = 0; i < poolSize; ++i)
    {
        const std::string which = "pool instance " + std::to_string(i + 1);
        journal.step("creating " + which);
        stage.prepare();
        const FFInstanceID instance = checked.errors().during([&] { return checked.instantiate(width, height); });
        if (instance == nullptr)
        {
            journal.fail("code 18 refused " + which + " of " + std::to_string(poolSize));
            // A refusal ends the pool early, but the test goes on with the instances already made.
            break;
        }
        pool.push_back(instance);
        frame(instance, which);
    }
    journal.step("code 2 (deinitialise) with " + std::to_string(pool.size()) + " instances alive");
    if (module.deinitialise() != FF_SUCCESS)
        journal.fail("code 2 (deinitialise) failed with instances alive");
    journal.step("code 34 (initialise) again");
    if (module.initialise() != FF_SUCCESS)
        journal.fail("code 34 (initialise) failed after code 2 with instances alive");
    for (std::size_t i = 0; i < pool.size(); ++i)
    {
        const std::string which = "pool instance " + std::to_string(i + 1) + " after code 2";
        journal.step("parameters and a frame of " + which);
        // Each surviving instance gets its default parameters again before its frame.
        checked.applyDefaults(pool[i]);
        frame(pool[i], which);
    }
    journal.step("code 2 (deinitialise) again, then frames of the pool");
    // Its answer is not checked; the frames that follow try the pool with the module
    // deinitialised.
    module.deinitialise();
    for (std::size_t i = 0; i < pool.size(); ++i)
        frame(pool[i], "pool instance " + std::to_string(i + 1) + " after the second code 2");
    // A fixed seed makes the deletion order the same on every run.
    std::mt19937 order(19);
    std::shuffle(pool.begin(), pool.end(), order);
    for (std::size_t i = 0; i < pool.size(); ++i)
    {
        journal.step("deleting the pool in random order, " + std::to_string(i + 1) + " of " +
                     std::to_string(pool.size()));
        release(pool[i], "a pool instance");
    }
    // The module is initialised again before it is unloaded.
    module.initialise();

    // Loaded and unloaded: nothing of the module's may outlive it.
    checked.unload();
    glFinish();
    const auto objectsUnloaded = GLObjectCensus::byKind(nameBound);
    // From before any instance to after the unload: what the cycles and the pool left.
    const std::string leftByPool = GLObjectCensus::growth(objectsBefore, objectsUnloaded);
    // threadsLeft keeps the highest count seen, after the first unload and after each later
    // unload.
    int threadsLeft = threads.running(checked.path());
    for (int load = 0; load < loads; ++load)
    {
        const std::string which = "load " + std::to_string(load + 1) + " of " + std::to_string(loads);
        journal.step(which + ": loading and initialising");
        std::string error;
        // A failed reload ends the row, since nothing later can run without the module.
        if (!checked.reload(error))
        {
            journal.fail(which + ": " + error);
            return;
        }
        journal.step(which + ": an instance and frames");
        stage.prepare();
        const FFInstanceID instance = checked.errors().during([&] { return checked.instantiate(width, height); });
        if (instance == nullptr)
        {
            journal.fail("code 18 refused an instance on " + which);
            return;
        }
        for (int f = 0; f < 3; ++f)
            frame(instance, "the instance of " + which);
        release(instance, "the instance of " + which);
        journal.step(which + ": deinitialising and unloading");
        checked.unload();
        threadsLeft = std::max(threadsLeft, threads.running(checked.path()));
    }
    glFinish();
    // Compared with the census after the first unload, so only objects added by the ten loads
    // count.
    const std::string leftByLoads = GLObjectCensus::growth(objectsUnloaded, GLObjectCensus::byKind(nameBound));
    if (!leftByPool.empty())
        journal.fail(leftByPool + " left alive after every instance was deleted and the module unloaded");
    if (!leftByLoads.empty())
        journal.fail(leftByLoads + " more left alive after " + std::to_string(loads) + " loads and unloads");
    if (threadsLeft > 0)
        journal.fail(std::to_string(threadsLeft) + " thread" + (threadsLeft == 1 ? "" : "s") +
                     " of the module still running after its instances were deleted and it was unloaded");

    journal.step("loading the module again for the row's end");
    std::string error;
    // The result is not checked; this only gives later rows a loaded module.
    checked.reload(error);
    journal.summary(std::to_string(cycles) + " instances created and deleted, a pool of " + std::to_string(poolSize) +
                    " through code 2 deleted in random order, " + std::to_string(loads) +
                    " loads and unloads: no thread and no GL object left behind");
}
