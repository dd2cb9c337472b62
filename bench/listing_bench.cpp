// The two costs of a long listing that do not depend on the network:
// decoding one page of the gateway list as the service sends it, and laying
// out the table of every gateway gathered.
//
//   ox_bench --benchmark_filter='DecodeGatewayPage|GatewayTable'
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "models/bodies/gateway_list_body.h"
#include "sdk/terminal/stream.h"
#include "sdk/terminal/table.h"

namespace {

// A page of n gateways in the service's own shape and member order.
std::string GatewayPage(int n) {
  const std::string base = "http://127.0.0.1:8080";
  std::string page = R"({"first":{"href":")" + base + R"(/v1/ostrel_gateways?limit=100&version=2020-03-31"},)" +
                     R"("limit":100,"next":{"href":")" + base +
                     R"(/v1/ostrel_gateways?limit=100&start=c2VxOjEwMQ%3D%3D&version=2020-03-31"},)" +
                     R"("total_count":10000,"ostrel_gateways":[)";
  for (int i = 1; i <= n; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "a0000000-0000-4000-8000-%012d", i);
    if (i > 1) page += ',';
    page += R"({"created_at":"2020-03-31T10:00:00.000Z","crn":"crn:v1:quorvel:public:ostrel-gateway:global:)"
            R"(a/acct-demo::gateway:)" +
            std::string(id) + R"(","global":false,"id":")" + id +
            R"(","location":"us-south","name":"gw-)" + std::to_string(i) + R"(","resource_group":{"href":")" +
            base +
            R"(/v2/resource_groups/5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01","id":"5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01"},)"
            R"("status":"available"})";
  }
  return page + "]}";
}

void BM_DecodeGatewayPage(benchmark::State& state) {
  const std::string page = GatewayPage(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    models::bodies::GetOstrelGatewaysOKBody body;
    if (auto err = body.UnmarshalBinary(page)) state.SkipWithError(err->Message().c_str());
    benchmark::DoNotOptimize(body);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_DecodeGatewayPage)->Arg(100)->Unit(benchmark::kMicrosecond);

// The gateway list's columns, one row per gateway, written into memory.
void BM_GatewayTable(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<std::vector<std::string>> cells;
  cells.reserve(static_cast<size_t>(rows));
  for (int i = 1; i <= rows; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "a0000000-0000-4000-8000-%012d", i);
    cells.push_back({id, "gw-" + std::to_string(i), "2020-03-31T10:00:00.000Z", "false", "us-south", "available",
                     "5a7c3f10-2b4e-4d6a-9c1e-0d5f8a9b1c01"});
  }
  for (auto _ : state) {
    sdk::terminal::StringWriter out;
    auto table = sdk::terminal::NewTable(
        out, {"ID", "Name", "Created", "Global", "Location", "Status", "Resource group"});
    for (const auto& row : cells) table->Add(row);
    table->Print();
    benchmark::DoNotOptimize(out.str().data());
  }
}
BENCHMARK(BM_GatewayTable)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
