// Sockets and servers serviced once a step; empty until networking exists.
#pragma once

void Network_Process();
