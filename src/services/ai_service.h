// The AI service: the one active provider and its kind, each behind its own
// read-write lock. No provider is configured at start.
#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

namespace korva {

class AIProvider;  // an adapter of one AI service

enum class AIProviderKind { Ollama, OpenRouter, Anthropic, OpenAI };

struct AIService {
  struct ProviderSlot {
    std::shared_mutex mu;
    std::shared_ptr<AIProvider> provider;
  };
  struct KindSlot {
    std::shared_mutex mu;
    std::optional<AIProviderKind> kind;
  };
  std::shared_ptr<ProviderSlot> provider = std::make_shared<ProviderSlot>();
  std::shared_ptr<KindSlot> kind = std::make_shared<KindSlot>();
};

inline AIService new_ai_service() { return AIService{}; }

}  // namespace korva
