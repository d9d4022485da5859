#include "nfe/model/util/FusoHorario.h"

#include <algorithm>
#include <array>

#include <QRegularExpression>
#include <QTimeZone>

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/codes/EFisException.h"
#include "platform/money/Clock.h"

namespace {

TTimeZoneConf& confInstalada()
{
    static TTimeZoneConf conf;
    return conf;
}

// Wall-clock fields as a zone-free value, so that no system zone shifts them.
QDateTime relogio(TDateTime dataHora)
{
    return QDateTime(dataHora.date(), dataHora.time(), Qt::UTC);
}

// Standard offset of a state, in hours; `horarioVerao` when it keeps the daylight-saving periods.
int offsetPadrao(const QString& uf, bool& horarioVerao)
{
    static constexpr std::array<QStringView, 5> Menos4 = {u"AM", u"RR", u"RO", u"MT", u"MS"};
    static constexpr std::array<QStringView, 11> ComVerao = {u"MT", u"MS", u"GO", u"MG", u"ES", u"RJ",
                                                             u"SP", u"PR", u"SC", u"RS", u"DF"};
    const auto contem = [&uf](const auto& lista) {
        return std::find(lista.begin(), lista.end(), QStringView(uf)) != lista.end();
    };
    horarioVerao = contem(ComVerao);
    if (uf == u"AC")
        return -5;
    return contem(Menos4) ? -4 : -3;
}

// Easter Sunday by the Gregorian computus (anonymous algorithm).
QDate pascoa(int ano)
{
    const int a = ano % 19;
    const int b = ano / 100;
    const int c = ano % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31;
    const int dia = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(ano, mes, dia);
}

// The n-th Sunday of a month.
QDate domingo(int ano, int mes, int n)
{
    const QDate primeiro(ano, mes, 1);
    const int ateDomingo = (7 - primeiro.dayOfWeek()) % 7;
    return primeiro.addDays(ateDomingo + 7 * (n - 1));
}

// True when the wall-clock time lies in the daylight-saving period that starts in `ano`: from
// 00:00 of the third Sunday of October (2018: first Sunday of November) to 00:00 of the third
// Sunday of February, or the Sunday after when that one is Carnival Sunday. None from 2019 on.
bool noPeriodoIniciadoEm(int ano, const QDateTime& momento)
{
    if (ano >= 2019)
        return false;
    const QDate inicio = ano == 2018 ? domingo(ano, 11, 1) : domingo(ano, 10, 3);
    QDate fim = domingo(ano + 1, 2, 3);
    if (fim == pascoa(ano + 1).addDays(-49))
        fim = fim.addDays(7);
    return momento >= QDateTime(inicio, QTime(0, 0), Qt::UTC)
           && momento < QDateTime(fim, QTime(0, 0), Qt::UTC);
}

bool horarioDeVerao(const QDateTime& momento)
{
    const int ano = momento.date().year();
    return noPeriodoIniciadoEm(ano - 1, momento) || noPeriodoIniciadoEm(ano, momento);
}

QString siglaNormalizada(const QString& uf)
{
    const QString sigla = uf.trimmed().toUpper();
    if (sigla.isEmpty() || sigla == u"90" || sigla == u"91")
        return QStringLiteral("DF");
    return sigla;
}

QString textoOffset(int segundos)
{
    const QChar sinal = segundos < 0 ? u'-' : u'+';
    const int minutos = qAbs(segundos) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sinal)
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Seconds east of UTC of a "±hh:mm" text; raises for anything else.
int segundosDoTexto(const QString& texto)
{
    static const QRegularExpression Formato(QStringLiteral("^([+-])(\\d\\d):([0-5]\\d)$"));
    const auto encontrado = Formato.match(texto);
    if (!encontrado.hasMatch())
        throw EFisDFeException(QStringLiteral("Fuso horário inválido: ") + texto);
    const int segundos = encontrado.captured(2).toInt() * 3600 + encontrado.captured(3).toInt() * 60;
    return encontrado.captured(1) == u"-" ? -segundos : segundos;
}

} // namespace

void InstalarTimeZoneConf(const TTimeZoneConf& conf)
{
    confInstalada() = conf;
}

TTimeZoneConf TimeZoneConfInstalada()
{
    return confInstalada();
}

QString FusoHorarioEstado(const QString& uf, TDateTime dataHora)
{
    bool comVerao = false;
    int horas = offsetPadrao(siglaNormalizada(uf), comVerao);
    if (comVerao && horarioDeVerao(relogio(dataHora)))
        ++horas;
    return textoOffset(horas * 3600);
}

bool HorarioDeVeraoEstado(const QString& uf, TDateTime dataHora)
{
    bool comVerao = false;
    (void)offsetPadrao(siglaNormalizada(uf), comVerao);
    return comVerao && horarioDeVerao(relogio(dataHora));
}

QString FusoHorarioDaUF(const QString& uf, TDateTime dataHora)
{
    const TTimeZoneConf& conf = confInstalada();
    switch (conf.ModoDeteccao) {
    case TFisModoDeteccaoFuso::tzManual:
        return conf.TimeZoneStr;
    case TFisModoDeteccaoFuso::tzEstado:
        return FusoHorarioEstado(uf, dataHora);
    case TFisModoDeteccaoFuso::tzSistema:
        break;
    }
    return textoOffset(Clock::now().toLocalTime().offsetFromUtc());
}

QString DataHoraParaTextoXml(TDateTime dataHora)
{
    const QDate data = dataHora.isNull() ? QDate(1899, 12, 30) : dataHora.date();
    const QTime hora = dataHora.time();
    return data.toString(u"yyyy-MM-dd") + u'T' + hora.toString(u"HH:mm:ss");
}

QString DataHoraComFusoParaTextoXml(TDateTime dataHora, int codigoUF)
{
    QString uf = codigoUF == 90 || codigoUF == 91 ? QStringLiteral("DF") : CodigoUFToSigla(codigoUF);
    // A code that names no state must not fall into the empty-state rule (DF, with daylight saving).
    if (uf.isEmpty())
        uf = QStringLiteral("??");
    return DataHoraParaTextoXml(dataHora) + FusoHorarioDaUF(uf, dataHora);
}

TDateTime AgoraNoFusoHorario(const TTimeZoneConf& conf, const QString& uf)
{
    InstalarTimeZoneConf(conf);
    const QDateTime agora = Clock::now();
    if (conf.ModoDeteccao == TFisModoDeteccaoFuso::tzSistema)
        return TDateTime::fromDateTime(agora);

    // Zone-free wall-clock values throughout (see relogio).
    const QDateTime utc = agora.toUTC();
    QDateTime local;
    if (conf.ModoDeteccao == TFisModoDeteccaoFuso::tzManual) {
        local = utc.addSecs(segundosDoTexto(conf.TimeZoneStr));
    } else {
        bool comVerao = false;
        const QDateTime padrao = utc.addSecs(offsetPadrao(siglaNormalizada(uf), comVerao) * 3600);
        // The period starts at 00:00 standard time and ends at 00:00 summer time (23:00 standard).
        const bool verao = comVerao && horarioDeVerao(padrao) && horarioDeVerao(padrao.addSecs(3600));
        local = verao ? padrao.addSecs(3600) : padrao;
    }
    return TDateTime::fromDateTime(local.date(), local.time());
}
