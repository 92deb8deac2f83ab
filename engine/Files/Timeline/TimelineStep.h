// Advances the running timelines of instances; empty until timelines run moments.
#pragma once

void Timelines_Step();
