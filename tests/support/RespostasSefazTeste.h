#pragma once

// Reply documents of the scripted tax authority (ScriptedSefaz), written as the authority writes
// them: the layout's namespace, its element order, optional elements left out when empty. Each
// service's issue adds its builder here.
//
//     RetConsStatServTeste r;
//     r.cStat = 108;
//     r.xMotivo = "Serviço Paralisado Momentaneamente (curto prazo)";
//     sefaz.enfileirar("NfeStatusServico", ScriptedSefaz::Resposta::documento(r.xml()));

#include <QByteArray>
#include <QDateTime>
#include <QString>

// "2024-05-10T12:00:00-03:00": the wall-clock fields of the value and the offset text.
[[nodiscard]] QString DataHoraSefaz(const QDateTime& relogio, const QString& offset = QStringLiteral("-03:00"));

// Text escaped for element content.
[[nodiscard]] QString TextoXmlSefaz(const QString& texto);

// retConsStatServ.
struct RetConsStatServTeste
{
    QString versao = QStringLiteral("4.00");
    int tpAmb = 2;
    QString verAplic = QStringLiteral("SP_NFE_PL009_V4");
    int cStat = 107;
    QString xMotivo = QStringLiteral("Serviço em Operação");
    int cUF = 35;
    QString dhRecbto = QStringLiteral("2024-05-10T12:00:00-03:00");
    int tMed = 1;              // negative: left out
    QString dhRetorno;         // empty: left out
    QString xObs;              // empty: left out

    [[nodiscard]] QByteArray xml() const;
};
