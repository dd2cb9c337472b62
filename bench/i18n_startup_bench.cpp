// What translation costs a starting process: the SDK's en_US catalogue and
// the plug-in's catalogue of the start-up locale, decompressed, parsed and
// bound (the start-up path), against loading every catalogue eagerly.
//
//   ox_bench --benchmark_filter=I18n
#include <benchmark/benchmark.h>

#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/i18n.h"
#include "plugin/resources/resources.h"
#include "sdk/i18n/i18n.h"
#include "sdk/resources/resources.h"

namespace {

class NoSystemLocale : public plugin::i18n::detection::Detector {
 public:
  std::string DetectLanguage() const override { return ""; }
  std::string DetectLocale() const override { return ""; }
};

const char* const kLocales[] = {"en_US", "fr_FR", "ja_JP", "zh_Hant"};

// The start-up path of main(): SDK T in en_US, plug-in T in the host locale.
void BM_I18nStartup(benchmark::State& state) {
  const std::string locale = kLocales[state.range(0)];
  state.SetLabel(locale);
  for (auto _ : state) {
    state.PauseTiming();
    sdk::i18n::DefaultBundle().Clear();
    state.ResumeTiming();
    sdk::i18n::Init();
    plugin::i18n::BindT(plugin::i18n::Init(locale, NoSystemLocale()));
    benchmark::DoNotOptimize(plugin::i18n::T("Manage Ostrel Gateway service"));
  }
  plugin::i18n::BindT(nullptr);
  sdk::i18n::BindT(nullptr);
}
BENCHMARK(BM_I18nStartup)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// What start-up would cost if it read every catalogue of both modules.
void BM_I18nAllCatalogues(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sdk::i18n::DefaultBundle().Clear();
    state.ResumeTiming();
    for (const auto& [key, name] : sdk::i18n::supportedLocales()) sdk::i18n::loadAsset(name);
    for (const auto& locale : plugin::i18n::SUPPORTED_LOCALES) {
      benchmark::DoNotOptimize(plugin::i18n::loadFromAsset(locale));
    }
  }
}
BENCHMARK(BM_I18nAllCatalogues)->Unit(benchmark::kMicrosecond);

// Decompression alone, of the largest start-up resource.
void BM_I18nAssetGunzip(benchmark::State& state) {
  for (auto _ : state) {
    auto bytes = plugin::resources::Asset("plugin/i18n/resources/fr_FR.all.json");
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_I18nAssetGunzip)->Unit(benchmark::kMicrosecond);

// Parsing alone, into a fresh store.
void BM_I18nParseCatalogue(benchmark::State& state) {
  const auto bytes = plugin::resources::Asset("plugin/i18n/resources/fr_FR.all.json");
  for (auto _ : state) {
    sdk::i18n::Bundle bundle;
    benchmark::DoNotOptimize(bundle.ParseTranslationFileBytes("fr_FR.all.json", *bytes));
  }
}
BENCHMARK(BM_I18nParseCatalogue)->Unit(benchmark::kMicrosecond);

// One translation with a placeholder, once bound.
void BM_I18nTranslate(benchmark::State& state) {
  sdk::i18n::DefaultBundle().Clear();
  plugin::i18n::BindT(plugin::i18n::Init("fr_FR", NoSystemLocale()));
  const plugin::i18n::Args args = {{"GatewayID", "r010-5b5c6a2e"}};
  for (auto _ : state) benchmark::DoNotOptimize(plugin::i18n::T("Gateway {{.GatewayID}} is deleted.", args));
  plugin::i18n::BindT(nullptr);
}
BENCHMARK(BM_I18nTranslate);

}  // namespace

BENCHMARK_MAIN();
