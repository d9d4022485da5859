/*
 * Tests the UTC offset rules. These are the per-state rule with its summer-time periods, the
 * manual and system modes, XML date-time text, and AgoraNoFusoHorario, which turns the clock's
 * current instant into a state's wall time. The installed time-zone setting is shared between
 * tests, so each test that changes it saves the previous one and puts it back, through
 * ConfInstalada or by hand at the end. ScopedClock fixes the current instant, and two tests
 * compare the state rule with the system zone database day by day or hour by hour.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

#include "nfe/model/codes/EFisException.h"
#include "nfe/model/util/FusoHorario.h"
#include "tests/support/ScopedClock.h"

namespace {

// Minutes default to zero, so most rows name only the hour.
TDateTime momento(int ano, int mes, int dia, int hora, int minuto = 0)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto));
}

// Installs a time-zone setting for one test and restores the previous one.
class ConfInstalada
{
public:
    // The current setting is read before the new one is installed, so the destructor can put it
    // back.
    explicit ConfInstalada(TFisModoDeteccaoFuso modo, const QString& texto = {})
        : FAnterior(TimeZoneConfInstalada())
    {
        InstalarTimeZoneConf({modo, texto});
    }
    ~ConfInstalada() { InstalarTimeZoneConf(FAnterior); }
    ConfInstalada(const ConfInstalada&) = delete;
    ConfInstalada& operator=(const ConfInstalada&) = delete;

private:
    TTimeZoneConf FAnterior;
};

// Writes seconds from UTC as ±HH:MM, the form the functions under test return: -10800 gives -03:00
// and 19800 gives +05:30. Zero gives +00:00.
QString textoOffset(int segundos)
{
    const int minutos = qAbs(segundos) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(QChar(segundos < 0 ? u'-' : u'+'))
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// The local wall-clock time of a UTC instant, as the settable clock gives it.
QDateTime localDe(const QDateTime& utc)
{
    // ScopedClock takes a local time, so each UTC instant is converted first and the expected
    // results depend only on the instant.
    return utc.toLocalTime();
}

} // namespace

// São Paulo rows bracket each change at 23:59 and 00:00 local time. In December 2016, MT, MS, RS
// and DF are one hour ahead of their standard offset, while AM, RR, RO, AC, BA and PE are not.
TEST(FusoHorario, StateTable)
{
    // Lowercase sp gets São Paulo's summer offset, so state letters are matched without regard to
    // case.
    const struct {
        const char16_t* uf;
        TDateTime quando;
        const char16_t* offset;
    } casos[] = {
        {u"SP", momento(2017, 10, 15, 10), u"-02:00"},
        {u"SP", momento(2017, 10, 14, 23, 59), u"-03:00"},
        {u"SP", momento(2017, 10, 15, 0), u"-02:00"},
        {u"SP", momento(2018, 10, 21, 12), u"-03:00"}, // 2018 starts on the first Sunday of November
        {u"SP", momento(2018, 11, 3, 23, 59), u"-03:00"},
        {u"SP", momento(2018, 11, 4, 0), u"-02:00"},
        {u"SP", momento(2019, 2, 16, 23, 59), u"-02:00"},
        {u"SP", momento(2019, 2, 17, 0), u"-03:00"},
        {u"SP", momento(2012, 2, 20, 12), u"-02:00"}, // Carnival on 19 February moves the end
        {u"SP", momento(2012, 2, 25, 23, 59), u"-02:00"},
        {u"SP", momento(2012, 2, 26, 0), u"-03:00"},
        {u"SP", momento(2019, 11, 10, 12), u"-03:00"}, // no period from 2019 on
        {u"SP", momento(2024, 1, 10, 12), u"-03:00"},
        {u"MT", momento(2016, 12, 25, 12), u"-03:00"},
        {u"MT", momento(2016, 7, 1, 12), u"-04:00"},
        {u"MS", momento(2016, 12, 25, 12), u"-03:00"},
        {u"AM", momento(2016, 12, 25, 12), u"-04:00"},
        {u"RR", momento(2016, 12, 25, 12), u"-04:00"},
        {u"RO", momento(2016, 12, 25, 12), u"-04:00"},
        {u"AC", momento(2016, 12, 25, 12), u"-05:00"},
        {u"BA", momento(2016, 12, 25, 12), u"-03:00"},
        {u"PE", momento(2016, 12, 25, 12), u"-03:00"},
        {u"RS", momento(2016, 12, 25, 12), u"-02:00"},
        {u"DF", momento(2016, 12, 25, 12), u"-02:00"},
        {u"90", momento(2016, 12, 25, 12), u"-02:00"}, // 90, 91 and an empty state count as DF
        {u"91", momento(2016, 12, 25, 12), u"-02:00"},
        {u"", momento(2016, 12, 25, 12), u"-02:00"},
        {u"99", momento(2016, 12, 25, 12), u"-03:00"}, // unknown letters: no daylight saving
        {u"XX", momento(2016, 12, 25, 12), u"-03:00"},
        {u"sp", momento(2016, 12, 25, 12), u"-02:00"},
    };
    // Under the state mode FusoHorarioDaUF must give exactly what FusoHorarioEstado gives, and
    // each row checks both.
    ConfInstalada conf(TFisModoDeteccaoFuso::tzEstado);
    for (const auto& caso : casos) {
        const QString uf = QString::fromUtf16(caso.uf);
        EXPECT_EQ(FusoHorarioEstado(uf, caso.quando), QString::fromUtf16(caso.offset))
            << uf.toStdString() << " " << DataHoraParaTextoXml(caso.quando).toStdString();
        EXPECT_EQ(FusoHorarioDaUF(uf, caso.quando), QString::fromUtf16(caso.offset));
    }
}

// The rule stands on its own; the system's zone database must agree with it at noon of every
// day of the years it covers.
TEST(FusoHorario, StateRuleMatchesTheSystemZones)
{
    const struct {
        const char* zona;
        const char16_t* uf;
    } zonas[] = {{"America/Sao_Paulo", u"SP"}, {"America/Cuiaba", u"MT"}, {"America/Campo_Grande", u"MS"}};
    for (const auto& z : zonas) {
        // A zone missing from the system database stops the test, instead of reporting every day
        // as wrong.
        const QTimeZone zona(z.zona);
        ASSERT_TRUE(zona.isValid()) << z.zona << " missing: install tzdata";
        const QString uf = QString::fromUtf16(z.uf);
        int divergencias = 0;
        // The days run from October 2008 to the end of 2019. Noon keeps clear of the midnight
        // changes, where a day holds two offsets.
        for (QDate dia(2008, 10, 1); dia <= QDate(2019, 12, 31); dia = dia.addDays(1)) {
            const QDateTime meioDia(dia, QTime(12, 0), zona);
            const QString esperado = textoOffset(zona.offsetFromUtc(meioDia));
            const QString obtido = FusoHorarioEstado(uf, TDateTime::fromDateTime(dia, QTime(12, 0)));
            // At most five mismatches are printed per zone, but the count includes all of them.
            if (obtido != esperado && ++divergencias <= 5)
                ADD_FAILURE() << z.zona << " " << dia.toString(Qt::ISODate).toStdString() << ": "
                              << obtido.toStdString() << " != " << esperado.toStdString();
        }
        EXPECT_EQ(divergencias, 0) << z.zona;
    }
}

TEST(FusoHorario, ComputerAndFixedModes)
{
    // Fixing the clock at 15:00 UTC makes the system-mode result independent of when the test
    // runs, though not of the machine's zone.
    ScopedClock relogio(localDe(QDateTime(QDate(2024, 5, 10), QTime(15, 0), Qt::UTC)));
    {
        // Manual mode returns the configured text whatever the state or date, here -03:00 for AC.
        ConfInstalada conf(TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00"));
        EXPECT_EQ(FusoHorarioDaUF(QStringLiteral("AC"), momento(2024, 5, 10, 12)), QStringLiteral("-03:00"));
    }
    ConfInstalada conf(TFisModoDeteccaoFuso::tzSistema);
    // In system mode the result matches the clock's current offset even though a 2017 date is
    // passed. It is also checked against the ±HH:MM shape.
    const QString sistema = FusoHorarioDaUF(QStringLiteral("AC"), momento(2017, 12, 25, 12));
    EXPECT_EQ(sistema, textoOffset(relogio.now().offsetFromUtc()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[+-]\\d\\d:\\d\\d$")).match(sistema).hasMatch());
}

TEST(FusoHorario, XmlDateTimeTexts)
{
    ConfInstalada conf(TFisModoDeteccaoFuso::tzEstado);
    EXPECT_EQ(DataHoraParaTextoXml(momento(2017, 10, 15, 0, 30)), QStringLiteral("2017-10-15T00:30:00"));
    const QString texto = DataHoraComFusoParaTextoXml(momento(2017, 10, 15, 10), 35);
    EXPECT_EQ(texto, QStringLiteral("2017-10-15T10:00:00-02:00"));
    EXPECT_EQ(texto.size(), 25);
    EXPECT_EQ(DataHoraComFusoParaTextoXml(momento(2017, 12, 1, 9, 5), 12),
              QStringLiteral("2017-12-01T09:05:00-05:00"));
    EXPECT_EQ(DataHoraComFusoParaTextoXml(momento(2017, 12, 1, 9), 91),
              QStringLiteral("2017-12-01T09:00:00-02:00"));
    EXPECT_EQ(DataHoraComFusoParaTextoXml(momento(2017, 12, 1, 9), 99),
              QStringLiteral("2017-12-01T09:00:00-03:00"));
}

TEST(FusoHorario, NowInTheStateZoneFollowsTheSettableClock)
{
    // This test installs settings by hand, so it saves the current one and reinstalls it at the
    // end.
    const TTimeZoneConf anterior = TimeZoneConfInstalada();
    ScopedClock relogio(localDe(QDateTime(QDate(2017, 12, 25), QTime(13, 0), Qt::UTC)));
    const QString sp = QStringLiteral("SP");
    const TTimeZoneConf estado{TFisModoDeteccaoFuso::tzEstado, {}};

    // 13:00 UTC on 25 December 2017 falls in SP's summer period, -02:00, which gives 11:00. MT and
    // BA at -03:00 give 10:00, AM gives 9:00 and AC gives 8:00.
    EXPECT_EQ(AgoraNoFusoHorario(estado, sp), momento(2017, 12, 25, 11));
    // AgoraNoFusoHorario installs the setting it is given, as the installed mode shows.
    EXPECT_EQ(TimeZoneConfInstalada().ModoDeteccao, TFisModoDeteccaoFuso::tzEstado);
    EXPECT_EQ(AgoraNoFusoHorario(estado, QStringLiteral("MT")), momento(2017, 12, 25, 10));
    EXPECT_EQ(AgoraNoFusoHorario(estado, QStringLiteral("AM")), momento(2017, 12, 25, 9));
    EXPECT_EQ(AgoraNoFusoHorario(estado, QStringLiteral("AC")), momento(2017, 12, 25, 8));
    EXPECT_EQ(AgoraNoFusoHorario(estado, QStringLiteral("BA")), momento(2017, 12, 25, 10));

    const TTimeZoneConf manual{TFisModoDeteccaoFuso::tzManual, QStringLiteral("+05:30")};
    // Manual +05:30 adds five and a half hours to 13:00 UTC, giving 18:30 whatever the state.
    EXPECT_EQ(AgoraNoFusoHorario(manual, sp), momento(2017, 12, 25, 18, 30));
    EXPECT_EQ(TimeZoneConfInstalada().TimeZoneStr, QStringLiteral("+05:30"));

    const TTimeZoneConf sistema{TFisModoDeteccaoFuso::tzSistema, {}};
    // System mode returns the clock's local time unchanged.
    EXPECT_EQ(AgoraNoFusoHorario(sistema, sp), TDateTime::fromDateTime(relogio.now()));

    // The period starts at 00:00 standard time and ends at 00:00 summer time.
    const struct {
        QDateTime utc;
        TDateTime local;
    } transicoes[] = {
        {QDateTime(QDate(2017, 10, 15), QTime(2, 59), Qt::UTC), momento(2017, 10, 14, 23, 59)},
        {QDateTime(QDate(2017, 10, 15), QTime(3, 0), Qt::UTC), momento(2017, 10, 15, 1, 0)},
        {QDateTime(QDate(2018, 2, 18), QTime(1, 59), Qt::UTC), momento(2018, 2, 17, 23, 59)},
        {QDateTime(QDate(2018, 2, 18), QTime(2, 0), Qt::UTC), momento(2018, 2, 17, 23, 0)},
    };
    // At 03:00 UTC on 15 October 2017 the wall clock jumps from 23:59 at -03:00 to 01:00 at
    // -02:00, so the hour after midnight never occurs. At 02:00 UTC on 18 February 2018 it goes
    // back from 23:59 at -02:00 to 23:00 at -03:00, so that hour occurs twice.
    for (const auto& t : transicoes) {
        // AgoraNoFusoHorario takes no instant, so the clock is moved before each call.
        relogio.set(localDe(t.utc));
        EXPECT_EQ(AgoraNoFusoHorario(estado, sp), t.local) << t.utc.toString(Qt::ISODate).toStdString();
    }
    InstalarTimeZoneConf(anterior);
}

TEST(FusoHorario, NowAgreesWithTheSystemZoneHourByHour)
{
    const TTimeZoneConf anterior = TimeZoneConfInstalada();
    const QTimeZone zona("America/Sao_Paulo");
    ASSERT_TRUE(zona.isValid());
    // The starting value doesn't matter, since the loop sets the clock before every call.
    ScopedClock relogio(QDateTime::currentDateTime());
    const TTimeZoneConf estado{TFisModoDeteccaoFuso::tzEstado, {}};
    // Hourly steps from October 2008 to March 2019, at half past each hour, pass through every
    // change in that span without landing on its exact instant. Each result must equal the system
    // zone's wall time.
    for (QDateTime utc(QDate(2008, 10, 1), QTime(0, 30), Qt::UTC);
         utc < QDateTime(QDate(2019, 3, 1), QTime(0, 0), Qt::UTC); utc = utc.addSecs(3600)) {
        relogio.set(localDe(utc));
        const QDateTime naZona = utc.toTimeZone(zona);
        ASSERT_EQ(AgoraNoFusoHorario(estado, QStringLiteral("SP")),
                  TDateTime::fromDateTime(naZona.date(), naZona.time()))
            << utc.toString(Qt::ISODate).toStdString();
    }
    InstalarTimeZoneConf(anterior);
}

TEST(FusoHorario, ManualTextMustBeAnOffset)
{
    const TTimeZoneConf anterior = TimeZoneConfInstalada();
    ScopedClock relogio(QDateTime::currentDateTime());
    // Each text breaks the ±HH:MM form: empty, no minutes, no sign, minutes of 60, no colon, a
    // prefix, or a leading space.
    for (const char16_t* texto : {u"", u"-3", u"03:00", u"-03:60", u"-0300", u"UTC-3", u" -03:00"}) {
        const TTimeZoneConf manual{TFisModoDeteccaoFuso::tzManual, QString::fromUtf16(texto)};
        try {
            (void)AgoraNoFusoHorario(manual, QStringLiteral("SP"));
            ADD_FAILURE() << "accepted " << QString::fromUtf16(texto).toStdString();
        } catch (const EFisDFeException& e) {
            // The message repeats the rejected text exactly as given.
            EXPECT_EQ(e.mensagem(), QStringLiteral("Fuso horário inválido: ") + QString::fromUtf16(texto));
        }
    }
    InstalarTimeZoneConf(anterior);
}
