#pragma once

// Time zones of fiscal documents: the offset text of dhEmi and the other date-times with offset,
// by the computer's zone, a fixed offset or the emitter's state (with the Brazilian daylight-saving
// periods up to 2019), and the current time in that zone.

#include <QString>

#include "nfe/model/codes/TFisModoDeteccaoFuso.h"
#include "platform/money/TDateTime.h"

// The engine's time-zone setting.
struct TTimeZoneConf
{
    TFisModoDeteccaoFuso ModoDeteccao = TFisModoDeteccaoFuso::tzSistema;
    // The fixed offset of tzManual, "+hh:mm" or "-hh:mm".
    QString TimeZoneStr;
};

// The program-wide setting read by FusoHorarioDaUF; the XML writer's caller installs it before
// each generation. The default is tzSistema.
void InstalarTimeZoneConf(const TTimeZoneConf& conf);
[[nodiscard]] TTimeZoneConf TimeZoneConfInstalada();

// The state's offset at a wall-clock date-time of that state: "-05:00" (AC), "-04:00" (AM, RR, RO,
// MT, MS) or "-03:00", one hour less negative inside a daylight-saving period for MT, MS, GO, MG,
// ES, RJ, SP, PR, SC, RS and DF. An empty state, "90" and "91" count as DF; unknown letters give
// "-03:00".
[[nodiscard]] QString FusoHorarioEstado(const QString& uf, TDateTime dataHora);
// True when the state keeps the Brazilian summer time (the list above) and the wall-clock time
// lies inside one of its periods; states outside the list never are.
[[nodiscard]] bool HorarioDeVeraoEstado(const QString& uf, TDateTime dataHora);
// The offset text by the installed setting: tzSistema the computer's current offset, tzManual the
// setting's text unchanged, tzEstado FusoHorarioEstado.
[[nodiscard]] QString FusoHorarioDaUF(const QString& uf, TDateTime dataHora);

// "yyyy-mm-ddThh:nn:ss", no fraction and no offset.
[[nodiscard]] QString DataHoraParaTextoXml(TDateTime dataHora);
// The 25-character date-time with offset of dhEmi, dhSaiEnt, dhCont and dhRecbto, for the state
// of an IBGE state code (90 and 91 count as DF; a code that is no state gives "-03:00" by state).
[[nodiscard]] QString DataHoraComFusoParaTextoXml(TDateTime dataHora, int codigoUF);

// The settable clock's time moved to the configured zone: unchanged for tzSistema, the state's
// zone for tzEstado, the fixed offset for tzManual. Installs `conf` as the program-wide setting.
// Raises EFisDFeException "Fuso horário inválido: " + text when a tzManual text is no "±hh:mm".
[[nodiscard]] TDateTime AgoraNoFusoHorario(const TTimeZoneConf& conf, const QString& uf);
