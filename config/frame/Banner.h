#pragma once
// The program banner, written at most once per process.

// Writes the banner to standard output unchanged (no newline added) when
// any word from words[1] on begins with "-ver" ignoring ASCII letter case
// (words[0] is the product argument), unless it was written before.
void printBannerIfVersionArg(int count, char** words, const char* banner);

// Writes the banner to standard output unless it was written before.
void printBanner(const char* banner);
