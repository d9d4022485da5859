/*
 * Builds test sales' states through TTransicaoVenda::Escrever only. Linha gives the seven state
 * columns of each situation. Levar finds the shortest chain of the table's moves from the sale's
 * read situation to the one its columns give, and writes one row per step inside a
 * TransactionGuard. ConcluirAbertas uses Levar to conclude every open counter sale.
 * ComoVersaoAntiga instead switches off the VENDAS_SITUACAO_PERMITIDA trigger around a callback,
 * so writes that no move makes can still land.
 */
#include "tests/support/SituacaoDeTeste.h"

#include <map>
#include <queue>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Errors.h"

namespace SituacaoDeTeste {

namespace {

using S = TSituacaoVenda::TSituacao;
using O = TTransicaoVenda::TOperacao;

// A null AValor becomes a null QVariant, so the column is written as NULL.
TTransicaoVenda::TColuna coluna(const char* ANome, const char* AValor)
{
    return {QString::fromLatin1(ANome), AValor ? QVariant(QString::fromLatin1(AValor)) : QVariant(), {}};
}

TColunas colunas(const char* ATipo, const char* AStatus, const char* AOperacao, const char* ATransmitido,
                 const char* ACodigo, const char* AProtocoloUso, const char* AProtocoloDenegacao)
{
    return {coluna("TIPO_NF", ATipo),           coluna("STATUS", AStatus),
            coluna("OPERACAO", AOperacao),      coluna("NFE_TRANSMITIDO", ATransmitido),
            coluna("NFE_SITUACAOCODIGO", ACodigo), coluna("NFE_PROTOCOLOUSO", AProtocoloUso),
            coluna("NFE_PROTOCOLO_DENEGACAO", AProtocoloDenegacao)};
}

// The name is matched trimmed and case-insensitively; it covers exactly the seven names colunas
// writes, and any other name gives nullptr.
QString* campo(TSituacaoVenda::TLeitura& ALeitura, const QString& ANome)
{
    const QString n = ANome.trimmed().toUpper();
    if (n == u"TIPO_NF")
        return &ALeitura.TIPO_NF;
    if (n == u"STATUS")
        return &ALeitura.STATUS;
    if (n == u"OPERACAO")
        return &ALeitura.OPERACAO;
    if (n == u"NFE_TRANSMITIDO")
        return &ALeitura.NFE_TRANSMITIDO;
    if (n == u"NFE_SITUACAOCODIGO")
        return &ALeitura.NFE_SITUACAOCODIGO;
    if (n == u"NFE_PROTOCOLOUSO")
        return &ALeitura.NFE_PROTOCOLOUSO;
    if (n == u"NFE_PROTOCOLO_DENEGACAO")
        return &ALeitura.NFE_PROTOCOLO_DENEGACAO;
    return nullptr;
}

void escrever(Connection& AConexao, int AVenda, O AOperacao, const TColunas& AColunas)
{
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = AOperacao;
    escrita.Colunas = AColunas;
    // Escrever answering false is taken as the sale missing and raised.
    if (!TTransicaoVenda::Escrever(AConexao, AVenda, escrita))
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AVenda));
}

} // namespace

// Situations sharing a case share one row, so the row alone does not tell them apart; Outra breaks
// out of the switch to the row after it.
TColunas Linha(S ASituacao)
{
    switch (ASituacao) {
    case S::Rascunho:
        return colunas("NFE", "ABERTO", "SAIDA", "NAO", "1", nullptr, nullptr);
    case S::Aberta:
        return colunas("NFCE", "ABERTO", "SAIDA", "NAO", "A", nullptr, nullptr);
    case S::AguardandoSefaz:
        return colunas("NFCE", "AGUARDANDO_SEFAZ", "SAIDA", "NAO", "G", nullptr, nullptr);
    case S::NFeAutorizadaAFechar:
        return colunas("NFE", "TRANSMITIDO", "SAIDA", "SIM", "100", "135260000000001", nullptr);
    case S::NFeContingenciaAFechar:
        return colunas("NFE", "CONTIGENCIA", "SAIDA", "NAO", "7", nullptr, nullptr);
    case S::NFeFechada:
        return colunas("NFE", "FECHADO", "SAIDA", "SIM", "100", "135260000000001", nullptr);
    case S::NFeFechadaContingencia:
        return colunas("NFE", "FECHADO", "SAIDA", "NAO", "7", nullptr, nullptr);
    case S::NFeFechadaSemProtocolo:
        return colunas("NFE", "FECHADO", "SAIDA", "NAO", "1", nullptr, nullptr);
    case S::NFCeAutorizada:
        return colunas("NFCE", "TRANSMITIDO", "SAIDA", "SIM", "100", "135260000000001", nullptr);
    case S::NFCeContingencia:
        return colunas("NFCE", "CONTIGENCIA", "SAIDA", "OFFLINE", "0", nullptr, nullptr);
    case S::Faturada:
        return colunas("PDV", "FATURADO", "SAIDA", "NAO", "A", nullptr, nullptr);
    case S::Denegada:
    case S::DenegadaEstornoAguardando:
        return colunas("NFCE", "DENEGADO", "SAIDA", nullptr, "110", nullptr, "135260000000002");
    case S::CanceladaAutorizada:
    case S::CanceladaAutorizadaEstornoAguardando:
        return colunas("NFCE", "CANCELADO", "CANCELADO", "SIM", "3", "135260000000001", nullptr);
    case S::Cancelada:
    case S::CanceladaEstornoAguardando:
        return colunas("PDV", "CANCELADO", "CANCELADO", "NAO", "3", nullptr, nullptr);
    case S::Inutilizada:
        return colunas("NFCE", nullptr, nullptr, nullptr, "I", nullptr, nullptr);
    case S::NFCeEnviadaSemResposta:
        return colunas("NFCE", "NAO", "SAIDA", "OFFLINE", "0", nullptr, nullptr);
    case S::Outra:
        break;
    }
    return colunas("NFCE", "SIM", "SAIDA", "SIM", "539", nullptr, nullptr);
}

void Levar(Connection& AConexao, int AVenda, const TColunas& AColunas)
{
    TransactionGuard guarda(AConexao);
    const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(AConexao, AVenda);
    if (!leitura.Existe)
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AVenda));
    const S de = TSituacaoVenda::Classificar(leitura);
    const S para = TTransicaoVenda::Resultado(leitura, AColunas);
    // Already in the target situation: one write with no operation, still under the guard.
    if (de == para) {
        escrever(AConexao, AVenda, O::Nenhuma, AColunas);
        guarda.commit();
        return;
    }
    // The shortest chain of moves, breadth first.
    std::map<S, TTransicaoVenda::TTransicao> chegada;
    std::queue<S> fila;
    fila.push(de);
    chegada.emplace(de, TTransicaoVenda::TTransicao{de, de, O::Nenhuma});
    while (!fila.empty() && !chegada.count(para)) {
        const S atual = fila.front();
        fila.pop();
        // A refund handed back is no write of the sale: its row's situation stays with its refund.
        for (const TTransicaoVenda::TTransicao& t : TTransicaoVenda::Tabela())
            if (t.De == atual && t.Operacao != O::Estorno && !chegada.count(t.Para)) {
                chegada.emplace(t.Para, t);
                fila.push(t.Para);
            }
    }
    if (!chegada.count(para))
        throw InvalidOperationError(
            QStringLiteral("Nenhuma operação do programa leva a venda %1 de \"%2\" a \"%3\": insira-a assim.")
                .arg(AVenda)
                .arg(QString::fromUtf8(TSituacaoVenda::Respostas(de).Descricao),
                     QString::fromUtf8(TSituacaoVenda::Respostas(para).Descricao)));
    QList<TTransicaoVenda::TTransicao> passos;
    // Walks back from para and prepends, so passos runs from de. With moves A→B and B→C and target
    // C, chegada holds B by A→B and C by B→C, and passos is [A→B, B→C].
    for (S s = para; s != de; s = chegada.at(s).De)
        passos.prepend(chegada.at(s));
    // The last write: the sale's own state columns with AColunas over them.
    TColunas finais = AColunas;
    TSituacaoVenda::TLeitura original = leitura;
    // Each intermediate write left Linha's values in all seven state columns. So each one that
    // AColunas does not name is written back from the reading taken before the first step, and an
    // empty value goes back as NULL. campo never returns nullptr here, since Linha(S::Outra) names
    // only those seven columns.
    for (const TTransicaoVenda::TColuna& c : Linha(S::Outra)) {
        bool dado = false;
        for (const TTransicaoVenda::TColuna& f : AColunas)
            dado = dado || f.Nome.compare(c.Nome, Qt::CaseInsensitive) == 0;
        if (!dado) {
            const QString valor = *campo(original, c.Nome);
            finais.append({c.Nome, valor.isEmpty() ? QVariant() : QVariant(valor), {}});
        }
    }
    // Each step carries its own move's operation. Steps before the last write their target's Linha
    // row, and the last writes finais. In the example, A→B writes Linha(B) and B→C writes finais.
    for (qsizetype i = 0; i < passos.size(); ++i)
        escrever(AConexao, AVenda, passos.at(i).Operacao, i + 1 < passos.size() ? Linha(passos.at(i).Para) : finais);
    // Reached only when every write succeeded; an exception thrown earlier skips the commit.
    guarda.commit();
}

void ConcluirAbertas(Connection& AConexao)
{
    QList<int> abertas;
    {
        // IS DISTINCT FROM also matches a NULL TIPO_NF. All codes are read and the query dropped
        // before the first Levar writes.
        Query q(AConexao, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE STATUS = 'ABERTO' AND TIPO_NF IS DISTINCT FROM 'NFE'"));
        for (q.open(); !q.eof(); q.next())
            abertas << q.field(0).asInteger();
    }
    for (const int v : abertas)
        Levar(AConexao, v, {coluna("STATUS", "FATURADO"), coluna("NFE_TRANSMITIDO", "NAO")});
}

void ComoVersaoAntiga(Connection& AConexao, const std::function<void()>& AEscrita)
{
    if (AConexao.inTransaction())
        throw InvalidOperationError(QStringLiteral("ComoVersaoAntiga dentro de uma transação"));
    // The check above keeps the toggles and AEscrita out of any open transaction.
    const auto gatilho = [&AConexao](const char* AEstado) {
        Query q(AConexao, QStringLiteral("ALTER TRIGGER VENDAS_SITUACAO_PERMITIDA %1").arg(QLatin1String(AEstado)));
        q.execute();
    };
    gatilho("INACTIVE");
    try {
        AEscrita();
    } catch (...) {
        // The trigger is switched back on before the exception goes on, so a failing AEscrita does
        // not leave it off.
        gatilho("ACTIVE");
        throw;
    }
    gatilho("ACTIVE");
}

} // namespace SituacaoDeTeste
