// The time a step's text names, read as a timer's duration.
#include "cookmode/KTStepDuration.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
struct Case {
    const char *text;
    // Seconds, or -1 for no timer.
    long long seconds;
};

const Case kCases[] = {
    // Plain amounts, with the unit written out, abbreviated or attached.
    {"Simmer for 10 minutes.", 600},
    {"Bake 2 hrs, covered.", 7200},
    {"Whisk for 45 sec", 45},
    {"Microwave 90s-style for 30secs", 30},
    {"Cook 8min, stirring", 480},
    {"Roast 1 hr. 15 min. until crisp", 4500},
    {"Boil 1,5 minutes", 90},
    // Compounds and halves.
    {"Braise 1 hour 15 min", 4500},
    {"Braise 1 hour and 15 minutes, then rest", 4500},
    {"Bake 1 1/2 hours", 5400},
    {"Bake 1½ hours", 5400},
    {"Chill 1/2 hour", 1800},
    {"Let it rise for half an hour", 1800},
    {"Let it rise a half hour", 1800},
    {"Roast for about an hour and a half", 5400},
    {"Steam one and a half hours", 5400},
    {"Rest a quarter of an hour", 900},
    {"Cuire 1h30 au four", 5400},
    // Ranges give their upper bound, whatever joins them.
    {"Bake 25-30 min", 1800},
    {"Bake 25–30 minutes", 1800},
    {"Bake 25 — 30 minutes", 1800},
    {"Bake 25 to 30 minutes", 1800},
    {"Fry 2 or 3 minutes a side", 180},
    {"Rest 1-2 hours or overnight", 7200},
    // Words for numbers, and the article as one.
    {"Stir for a minute", 60},
    {"Rest the chicken for ten minutes.", 600},
    {"Knead for twenty-five minutes", 1500},
    {"Knead for twenty five minutes", 1500},
    {"Add a 10-minute rest", 600},
    // Several times: the first one named is the step's.
    {"Roast for about an hour, until the thigh juices run clear. Rest the chicken for ten minutes.", 3600},
    {"Sear 2 minutes, then bake 20 minutes", 120},
    // Other languages of the index.
    {"Laisser mijoter 20 minutes", 1200},
    {"Cuire une heure et demie", 5400},
    {"Cuire une demi-heure", 1800},
    {"Cuire 25 à 30 minutes", 1800},
    {"15 Minuten köcheln lassen", 900},
    {"Eine halbe Stunde ruhen lassen", 1800},
    {"25 bis 30 Min. backen", 1800},
    {"Hornear 40 minutos", 2400},
    {"Reposar una hora y media", 5400},
    {"Cuocere per 12 minuti", 720},
    {"Lasciare riposare mezz'ora", 1800},
    {"Cozinhar 2 horas", 7200},
    {"Een kwartier laten rusten", 900},
    {"Laat 3 uur rijzen", 10800},
    {"Grädda i 35 minuter", 2100},
    {"Paista 20 minuuttia", 1200},
    {"Варить 15 минут", 900},
    // No time, or none that a timer could count.
    {"", -1},
    {"Leave overnight in the fridge", -1},
    {"Fry until golden", -1},
    {"Cook for a few minutes", -1},
    {"Stir for several minutes", -1},
    {"Heat the oven to 220 degrees.", -1},
    {"Add a second egg and half the thyme", -1},
    {"Halve the potatoes and mince 2 cloves", -1},
    {"Set a timer", -1},
    {"Cook 0 minutes", -1},
};
}

TEST(StepDuration, ReadsTheTimeAStepNames)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        const auto read = KTStepDuration::read(QString::fromUtf8(c.text));
        if (c.seconds < 0)
            EXPECT_FALSE(read) << "read " << read->count() << " s";
        else
            EXPECT_EQ(read.value_or(std::chrono::seconds(-1)).count(), c.seconds);
    }
}

TEST(StepDuration, WritesATimeAsAClock)
{
    const std::pair<long long, const char *> cases[] = {
        {0, "0:00"}, {45, "0:45"}, {600, "10:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {4505, "1:15:05"}, {-5, "0:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(KTStepDuration::clockText(std::chrono::seconds(seconds)), QString::fromUtf8(text)) << seconds;
}
