// Work handed ahead: each piece is done once, by a thread or by the taker
// when no thread has begun it, and each result reaches the one who expects
// it, whatever the number of threads.

#include "driver/identify/WorkAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kPieces = 100;

TEST(WorkAhead, EachPieceIsDoneOnceAndItsResultTakenByItsKey)
{
    for (unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<std::atomic<int>> done(kPieces);
        {
            WorkAhead ahead(threads);
            for (int i = 0; i < kPieces; ++i) {
                const auto result = std::make_shared<std::promise<std::optional<Identification>>>();
                std::atomic<int>* const count = &done[i];
                const auto job = ahead.add([result, count, i] {
                    ++*count;
                    Identification work;
                    work.identified = true;
                    work.identifier = QString::number(i);
                    result->set_value(work);
                });
                ahead.expectIdentification(QString("f%1").arg(i), result->get_future().share(), job);
                // Some batches are queued, the others are begun by the taker.
                if (i % 40 == 39)
                    ahead.flush();
            }
            EXPECT_FALSE(ahead.takeIdentification("not expected"));
            // Taken out of order: every result still reaches its key.
            for (int i = kPieces - 1; i >= 0; i -= 2) {
                const std::optional<Identification> work = ahead.takeIdentification(QString("f%1").arg(i));
                ASSERT_TRUE(work);
                EXPECT_EQ(work->identifier, QString::number(i));
                // Taken once.
                EXPECT_FALSE(ahead.takeIdentification(QString("f%1").arg(i)));
            }
        }
        // Pieces of batches no one took may have been dropped, never done twice.
        for (int i = 0; i < kPieces; ++i) {
            EXPECT_LE(done[i].load(), 1) << i;
            if (i % 2 == 1) {
                EXPECT_EQ(done[i].load(), 1) << i;
            }
        }
    }
}

TEST(WorkAhead, AToolRunDecidedByAPieceIsTakenWhenItIsDone)
{
    for (unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        WorkAhead ahead(threads);
        std::atomic<int> runs{0};
        for (int i = 0; i < 8; ++i) {
            const auto result = std::make_shared<std::promise<WorkAhead::ToolRun>>();
            const auto decided = std::make_shared<std::promise<void>>();
            const auto later = std::make_shared<WorkAhead::Later>();
            WorkAhead* const queue = &ahead;
            std::atomic<int>* const count = &runs;
            const auto job = ahead.add([=] {
                // Every other file needs the tool.
                if (i % 2 == 0) {
                    queue->postFirst(
                        [=] {
                            ++*count;
                            WorkAhead::ToolRun run;
                            run.ran = true;
                            run.program = QString("tool%1").arg(i);
                            result->set_value(run);
                        },
                        *later);
                } else {
                    result->set_value(WorkAhead::ToolRun());
                }
                decided->set_value();
            });
            ahead.expectToolRun("file" + std::to_string(i), result->get_future().share(),
                                decided->get_future().share(), later, job);
        }
        for (int i = 0; i < 8; ++i) {
            const std::optional<WorkAhead::ToolRun> run = ahead.takeToolRun("file" + std::to_string(i));
            ASSERT_TRUE(run);
            EXPECT_EQ(run->ran, i % 2 == 0);
            EXPECT_EQ(run->program, i % 2 == 0 ? QString("tool%1").arg(i) : QString());
        }
        EXPECT_EQ(runs.load(), 4);
    }
}

// A piece that raises on a thread (no memory to queue a diff tool's run,
// say) stops its job there; the run's own thread meets what it raised when
// it takes a result of that job, and every other result comes as before.
TEST(WorkAhead, WhatAPieceRaisesReachesTheTakerNotTheThread)
{
    for (unsigned threads : {0u, 1u, 4u}) {
        for (bool tool : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (tool ? ", tool runs" : ", batched"));
            WorkAhead ahead(threads);
            for (int i = 0; i < 6; ++i) {
                const auto result = std::make_shared<std::promise<std::optional<Identification>>>();
                const auto job = ahead.add(
                    [result, i] {
                        if (i == 2)
                            throw std::bad_alloc();
                        Identification work;
                        work.identifier = QString::number(i);
                        result->set_value(work);
                    },
                    tool);
                ahead.expectIdentification(QString("f%1").arg(i), result->get_future().share(), job);
            }
            ahead.flush();
            EXPECT_EQ(ahead.takeIdentification("f0")->identifier, "0");
            EXPECT_EQ(ahead.takeIdentification("f1")->identifier, "1");
            EXPECT_THROW(ahead.takeIdentification("f2"), std::bad_alloc);
            // The pieces batched after it were dropped with it; alone, each
            // is a job of its own.
            if (tool) {
                EXPECT_EQ(ahead.takeIdentification("f3")->identifier, "3");
            } else {
                EXPECT_THROW(ahead.takeIdentification("f3"), std::bad_alloc);
            }
        }
    }
}

// The diff tool's run posted by a piece fails as it is queued: the
// identification that the same piece would have given raises the failure.
TEST(WorkAhead, AToolRunThatCannotBeQueuedReachesTheTaker)
{
    for (unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        WorkAhead ahead(threads);
        {
            // Held by the piece alone, as the import's are.
            const auto identification = std::make_shared<std::promise<std::optional<Identification>>>();
            const auto result = std::make_shared<std::promise<WorkAhead::ToolRun>>();
            const auto decided = std::make_shared<std::promise<void>>();
            const auto later = std::make_shared<WorkAhead::Later>();
            // It raises where it would queue the run, before it says what
            // it decided.
            const auto job = ahead.add([identification, result, decided] {
                if (identification && result && decided)
                    throw std::bad_alloc();
            });
            ahead.expectToolRun("file", result->get_future().share(), decided->get_future().share(), later, job);
            ahead.expectIdentification("file", identification->get_future().share(), job, std::string("file"));
        }
        ahead.flush();
        EXPECT_THROW(ahead.takeIdentification("file"), std::bad_alloc);
    }
}

}  // namespace
