// The tagged services of the catalogue and the stay specialties that name
// them.
#include "generator/tagged_services.h"

#include "text/cp866.h"

namespace lorgis::generator {

const std::vector<TaggedService>& tagged_services() {
  static const std::vector<TaggedService> services = {
      {kEkoService, "{EKO=1}", "Перенос эмбрионов"_cp},
      {kIvfService, "{IVF=1}", "Криоконсервация эмбрионов"_cp},
      {kVoiceService, "{VOICE=1}", "Установка голосового протеза"_cp},
      {kDialysisTagService, "{DIAL=1}", "Гемодиализ"_cp},
      {kRehabService, "{REABIL=1}", "Медицинская реабилитация"_cp},
      {kPortService, "{PORT=1}", "Установка порт-системы"_cp},
      {kReanimationService, "{REAN2=1}", "Реанимационное пособие"_cp},
      {kDrugModeService, "{DRUG_MODE=1}", "Введение лекарственного препарата по схеме"_cp},
  };
  return services;
}

const std::vector<TaggedSpecialty>& tagged_specialties() {
  static const std::vector<TaggedSpecialty> specialties = {
      {kNoOperationsSpecialty, "{A16=0}", "Терапия без оперативных вмешательств (круглосуточный стационар)"_cp},
      {kDialysisBedSpecialtyCode, "{DIAL=1}", "Нефрология (гемодиализ) (круглосуточный стационар)"_cp},
  };
  return specialties;
}

}  // namespace lorgis::generator
