// Counts the store's heap in the benchmark programs. A program that links the heap_count target
// gets malloc, calloc and free wrapped with it, so every block the store takes passes through
// heap_count.cpp.
#pragma once

// Starts counting from zero bytes.
void HeapCountStart();
// Stops counting; what was counted stays readable.
void HeapCountStop();
// Bytes of heap in use, counted since HeapCountStart.
long long HeapInUse();
// The highest HeapInUse since HeapCountStart.
long long HeapPeak();
