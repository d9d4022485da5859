#include "core/TTransicaoVenda.h"

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Currency.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"

namespace {

using S = TSituacaoVenda::TSituacao;
using O = TTransicaoVenda::TOperacao;

// Written into VENDAS_OPERACOES by upgrades 083, 086 and 100 with the same words; a test compares them.
const QList<TTransicaoVenda::TInfoOperacao> kOperacoes = {
    {O::ConclusaoBalcao, "CONCLUSAO_BALCAO", "conclusão no caixa"},
    {O::DesistenciaBalcao, "DESISTENCIA_BALCAO", "desistência no caixa"},
    {O::Transmissao, "TRANSMISSAO", "envio, reenvio, recuperação ou adoção do documento fiscal"},
    {O::Denegacao, "DENEGACAO", "registro de denegação"},
    {O::FechamentoNFe, "FECHAMENTO_NFE", "conclusão da NF-e"},
    {O::Cancelamento, "CANCELAMENTO", "cancelamento"},
    {O::Estorno, "ESTORNO", "estorno lançado no caixa"},
    {O::Consulta, "CONSULTA", "registro da autorização encontrada por uma consulta à SEFAZ"},
};

const TTransicaoVenda::TInfoOperacao kNenhuma = {O::Nenhuma, "", "gravação fora das operações do programa"};

// Every move the program makes, and nothing else (VENDAS_TRANSICOES, upgrades 083, 086 and 100, in
// this order).
// A move from a situation to itself names an operation that acts on a sale there without moving
// it (a number or a key written ahead, a rejected send, a denial's marks completed).
const QList<TTransicaoVenda::TTransicao> kTransicoes = {
    // The counter: its document written ahead, a new number, a duplicate or a refusal leave the
    // sale open; its answer concludes it (authorised, off-line); a non-fiscal sale is invoiced.
    {S::Aberta, S::Aberta, O::ConclusaoBalcao},
    {S::Aberta, S::NFCeAutorizada, O::ConclusaoBalcao},
    {S::Aberta, S::NFCeContingencia, O::ConclusaoBalcao},
    {S::Aberta, S::Faturada, O::ConclusaoBalcao},
    // The cashier gives the sale up: kept aside when the authority cannot be asked, kept with its
    // document when the authority holds it authorised (TResolucaoVendaNFCe::NoBalcao).
    {S::Aberta, S::AguardandoSefaz, O::DesistenciaBalcao},
    {S::Aberta, S::NFCeAutorizada, O::DesistenciaBalcao},
    // The document sent, resent, recovered or adopted: an NF-e draft numbered, reopened for its
    // send or written ahead; issued (authorised, in contingency); a contingency document
    // authorised before or after its closing; an NFC-e off-line or given up, authorised; an
    // authorised NFC-e's answer stored again by a recovery. Never a sale open at a counter: only
    // its counter concludes it.
    {S::Rascunho, S::Rascunho, O::Transmissao},
    {S::Rascunho, S::NFeAutorizadaAFechar, O::Transmissao},
    {S::Rascunho, S::NFeContingenciaAFechar, O::Transmissao},
    {S::AguardandoSefaz, S::NFCeAutorizada, O::Transmissao},
    {S::NFeContingenciaAFechar, S::NFeAutorizadaAFechar, O::Transmissao},
    {S::NFeFechadaContingencia, S::NFeFechada, O::Transmissao},
    {S::NFCeContingencia, S::NFCeAutorizada, O::Transmissao},
    {S::NFCeAutorizada, S::NFCeAutorizada, O::Transmissao},
    // The authority's denial, learnt by the counter, the lists or the NF-e's send, of every
    // document not authorised yet; the marks of a row already read as denied are completed.
    {S::Aberta, S::Denegada, O::Denegacao},
    {S::Rascunho, S::Denegada, O::Denegacao},
    {S::AguardandoSefaz, S::Denegada, O::Denegacao},
    {S::NFeContingenciaAFechar, S::Denegada, O::Denegacao},
    {S::NFeFechadaContingencia, S::Denegada, O::Denegacao},
    {S::NFCeContingencia, S::Denegada, O::Denegacao},
    {S::Denegada, S::Denegada, O::Denegacao},
    {S::DenegadaEstornoAguardando, S::DenegadaEstornoAguardando, O::Denegacao},
    // An issued NF-e's closing.
    {S::NFeAutorizadaAFechar, S::NFeFechada, O::FechamentoNFe},
    {S::NFeContingenciaAFechar, S::NFeFechadaContingencia, O::FechamentoNFe},
    // The cancellation of a document the authority may hold authorised, and of a non-fiscal sale.
    {S::NFeAutorizadaAFechar, S::CanceladaAutorizada, O::Cancelamento},
    {S::NFeFechada, S::CanceladaAutorizada, O::Cancelamento},
    {S::NFeFechadaSemProtocolo, S::CanceladaAutorizada, O::Cancelamento},
    {S::NFCeAutorizada, S::CanceladaAutorizada, O::Cancelamento},
    {S::Faturada, S::Cancelada, O::Cancelamento},
    // A cancellation the authority registered is recorded first and alone, its refund (and the
    // rest of it) set waiting in the same commit (TCancelamentoRegistrado): the same moves, to the
    // cancelled situation whose refund waits. The finishing step hands the refund back and the sale
    // leaves the waiting, as a denied sale's does; that move is made by the refund's row of
    // ESTORNOS_AGUARDANDO_CAIXA, never by a write of the sale's columns.
    {S::NFeAutorizadaAFechar, S::CanceladaAutorizadaEstornoAguardando, O::Cancelamento},
    {S::NFeFechada, S::CanceladaAutorizadaEstornoAguardando, O::Cancelamento},
    {S::NFeFechadaSemProtocolo, S::CanceladaAutorizadaEstornoAguardando, O::Cancelamento},
    {S::NFCeAutorizada, S::CanceladaAutorizadaEstornoAguardando, O::Cancelamento},
    {S::DenegadaEstornoAguardando, S::Denegada, O::Estorno},
    {S::CanceladaAutorizadaEstornoAguardando, S::CanceladaAutorizada, O::Estorno},
    {S::CanceladaEstornoAguardando, S::Cancelada, O::Estorno},
    // An NFC-e an older version sent and never heard back about: nothing sends it again; the
    // recovery's query records what the authority holds, authorised or denied, or that it holds
    // nothing (217): the off-line NFC-e waiting to be sent again (upgrade 112).
    {S::NFCeEnviadaSemResposta, S::NFCeAutorizada, O::Consulta},
    {S::NFCeEnviadaSemResposta, S::Denegada, O::Denegacao},
    {S::NFCeEnviadaSemResposta, S::NFCeContingencia, O::Consulta},
};

// The columns the situation is read from (TSituacaoVenda::TLeitura).
const char* const kColunasSituacao[] = {"TIPO_NF",         "STATUS",           "OPERACAO",
                                        "NFE_TRANSMITIDO", "NFE_SITUACAOCODIGO", "NFE_PROTOCOLOUSO",
                                        "NFE_PROTOCOLO_DENEGACAO"};

QString* ColunaDaLeitura(TSituacaoVenda::TLeitura& ALeitura, const QString& ANome)
{
    const QString nome = ANome.trimmed().toUpper();
    if (nome == u"TIPO_NF")
        return &ALeitura.TIPO_NF;
    if (nome == u"STATUS")
        return &ALeitura.STATUS;
    if (nome == u"OPERACAO")
        return &ALeitura.OPERACAO;
    if (nome == u"NFE_TRANSMITIDO")
        return &ALeitura.NFE_TRANSMITIDO;
    if (nome == u"NFE_SITUACAOCODIGO")
        return &ALeitura.NFE_SITUACAOCODIGO;
    if (nome == u"NFE_PROTOCOLOUSO")
        return &ALeitura.NFE_PROTOCOLOUSO;
    if (nome == u"NFE_PROTOCOLO_DENEGACAO")
        return &ALeitura.NFE_PROTOCOLO_DENEGACAO;
    return nullptr;
}

void Ligar(Parameter& AParametro, const QVariant& AValor)
{
    if (!AValor.isValid() || AValor.isNull())
        AParametro.setNull();
    else if (AValor.metaType() == QMetaType::fromType<int>())
        AParametro.setInteger(AValor.toInt());
    else if (AValor.metaType() == QMetaType::fromType<qint64>())
        AParametro.setInt64(AValor.toLongLong());
    else if (AValor.metaType() == QMetaType::fromType<Currency>())
        AParametro.setCurrency(AValor.value<Currency>());
    else if (AValor.metaType() == QMetaType::fromType<TDateTime>())
        AParametro.setDateTime(AValor.value<TDateTime>());
    else
        AParametro.setString(AValor.toString());
}

void LigarDados(Query& AQuery, const QList<QPair<QString, QVariant>>& AParametros)
{
    const QStringList nomes = AQuery.paramNames();
    for (const auto& [nome, valor] : AParametros)
        if (nomes.contains(nome.trimmed().toUpper()) || nomes.contains(nome.trimmed()))
            Ligar(AQuery.param(nome), valor);
}

// The row's lock, first in the transaction; false when the row is gone.
bool Travar(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK"));
    q.param(QStringLiteral("V")).setInteger(AVenda);
    TOrdemTravas::NomeandoVenda(AVenda, [&] { q.open(); });
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

bool MantemCondicao(Connection& AConexao, int AVenda, const TTransicaoVenda::TEscrita& AEscrita)
{
    if (AEscrita.Condicao.trimmed().isEmpty())
        return true;
    Query q(AConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :ZVENDA AND (%1)").arg(AEscrita.Condicao));
    q.param(QStringLiteral("ZVENDA")).setInteger(AVenda);
    LigarDados(q, AEscrita.Parametros);
    q.open();
    return q.field(0).asInteger() == 1;
}

void DefinirContexto(Connection& AConexao, const QString& AValor)
{
    Query q(AConexao, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '%1', :T) FROM RDB$DATABASE")
                          .arg(QLatin1String(TTransicaoVenda::Contexto)));
    if (AValor.isEmpty())
        q.param(QStringLiteral("T")).setNull();
    else
        q.param(QStringLiteral("T")).setString(AValor);
    q.open();
    q.close();
}

// Runs AGravar with the operation named to the trigger, and clears it after, also on a failure
// (which is then raised as it came).
void ComPermissao(Connection& AConexao, int AVenda, O AOperacao, const std::function<void()>& AGravar)
{
    if (AOperacao == O::Nenhuma) {
        AGravar();
        return;
    }
    DefinirContexto(AConexao, QStringLiteral("%1:%2").arg(QLatin1String(TTransicaoVenda::Info(AOperacao).Codigo)).arg(AVenda));
    try {
        AGravar();
    } catch (...) {
        try {
            DefinirContexto(AConexao, QString());
        } catch (const std::exception&) {
            // The transaction the failure left may take no statement more; its owner rolls it
            // back with the context. The first failure is the one told.
            FailureLog::reportCurrent(QStringLiteral("TTransicaoVenda: operação da venda %1 não apagada").arg(AVenda));
        }
        throw;
    }
    DefinirContexto(AConexao, QString());
}

void Conferir(int AVenda, const TSituacaoVenda::TLeitura& ALeitura, O AOperacao,
              const QList<TTransicaoVenda::TColuna>& AColunas)
{
    const S atual = TSituacaoVenda::Classificar(ALeitura);
    if (!TTransicaoVenda::PodeFazer(AOperacao, atual))
        throw ERecusaTransicaoVenda(TTransicaoVenda::MensagemOperacao(AVenda, atual, AOperacao));
    const S nova = TTransicaoVenda::Resultado(ALeitura, AColunas);
    if (!TTransicaoVenda::Permitida(atual, nova, AOperacao))
        throw ERecusaTransicaoVenda(TTransicaoVenda::MensagemTransicao(AVenda, atual, nova, AOperacao));
}

} // namespace

const QList<TTransicaoVenda::TInfoOperacao>& TTransicaoVenda::Operacoes() { return kOperacoes; }

const TTransicaoVenda::TInfoOperacao& TTransicaoVenda::Info(TOperacao AOperacao)
{
    for (const TInfoOperacao& o : kOperacoes)
        if (o.Operacao == AOperacao)
            return o;
    return kNenhuma;
}

const QList<TTransicaoVenda::TTransicao>& TTransicaoVenda::Tabela() { return kTransicoes; }

bool TTransicaoVenda::PodeFazer(TOperacao AOperacao, TSituacao ASituacao)
{
    if (AOperacao == TOperacao::Nenhuma)
        return true;
    for (const TTransicao& t : kTransicoes)
        if (t.Operacao == AOperacao && t.De == ASituacao)
            return true;
    return false;
}

bool TTransicaoVenda::Permitida(TSituacao ADe, TSituacao APara, TOperacao AOperacao)
{
    if (ADe == APara)
        return true;
    for (const TTransicao& t : kTransicoes)
        if (t.Operacao == AOperacao && t.De == ADe && t.Para == APara)
            return true;
    return false;
}

TTransicaoVenda::TSituacao TTransicaoVenda::Resultado(const TSituacaoVenda::TLeitura& AVenda, const QList<TColuna>& AColunas)
{
    TSituacaoVenda::TLeitura l = AVenda;
    for (const TColuna& c : AColunas) {
        QString* campo = ColunaDaLeitura(l, c.Nome);
        if (!campo)
            continue;
        if (!c.Expressao.isEmpty())
            throw InvalidArgumentError(
                QStringLiteral("A coluna %1 da venda é gravada por um valor, não por uma expressão.").arg(c.Nome));
        *campo = c.Valor.isValid() && !c.Valor.isNull() ? c.Valor.toString().trimmed() : QString();
    }
    return TSituacaoVenda::Classificar(l);
}

bool TTransicaoVenda::Escrever(Connection& AConexao, int AVenda, const TEscrita& AEscrita)
{
    TransactionGuard guarda(AConexao);
    if (AVenda <= 0 || !Travar(AConexao, AVenda) || !MantemCondicao(AConexao, AVenda, AEscrita))
        return false;
    const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(AConexao, AVenda);
    QList<TColuna> colunas = AEscrita.Colunas;
    if (AEscrita.Ajustar)
        AEscrita.Ajustar(leitura, colunas);
    Conferir(AVenda, leitura, AEscrita.Operacao, colunas);
    if (colunas.isEmpty())
        return true;

    QStringList atribuicoes;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        atribuicoes << QStringLiteral("%1 = %2").arg(colunas.at(i).Nome,
                                                      colunas.at(i).Expressao.isEmpty() ? QStringLiteral(":ZC%1").arg(i)
                                                                                        : colunas.at(i).Expressao);
    QString sql = QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :ZVENDA").arg(atribuicoes.join(QStringLiteral(", ")));
    if (!AEscrita.Condicao.trimmed().isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(AEscrita.Condicao);
    Query q(AConexao, sql);
    q.param(QStringLiteral("ZVENDA")).setInteger(AVenda);
    for (qsizetype i = 0; i < colunas.size(); ++i)
        if (colunas.at(i).Expressao.isEmpty())
            Ligar(q.param(QStringLiteral("ZC%1").arg(i)), colunas.at(i).Valor);
    LigarDados(q, AEscrita.Parametros);
    ComPermissao(AConexao, AVenda, AEscrita.Operacao, [&q] { q.execute(); });
    const bool escrita = q.rowsAffected() == 1;
    guarda.commit();
    return escrita;
}

void TTransicaoVenda::Escrever(Connection& AConexao, int AVenda, TOperacao AOperacao, const QList<TColuna>& AColunas,
                               const std::function<void()>& AGravar)
{
    TransactionGuard guarda(AConexao);
    if (AVenda <= 0 || !Travar(AConexao, AVenda))
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(AVenda));
    Conferir(AVenda, TSituacaoVenda::Ler(AConexao, AVenda), AOperacao, AColunas);
    ComPermissao(AConexao, AVenda, AOperacao, AGravar);
    guarda.commit();
}

QList<TTransicaoVenda::TColuna> TTransicaoVenda::ColunasPendentes(const EditBuffer& AVenda)
{
    QList<TColuna> colunas;
    for (const char* nome : kColunasSituacao) {
        const QString coluna = QString::fromLatin1(nome);
        if (!AVenda.hasField(coluna))
            continue;
        const Field f = AVenda.field(coluna);
        colunas.append({coluna, f.isNull() ? QVariant() : QVariant(f.asString()), QString()});
    }
    return colunas;
}

QString TTransicaoVenda::MensagemOperacao(int AVenda, TSituacao ASituacao, TOperacao AOperacao)
{
    return QStringLiteral("A venda %1 está na situação \"%2\" e não aceita %3: nada foi gravado.")
        .arg(AVenda)
        .arg(QString::fromUtf8(TSituacaoVenda::Respostas(ASituacao).Descricao), QString::fromUtf8(Info(AOperacao).Descricao));
}

QString TTransicaoVenda::MensagemTransicao(int AVenda, TSituacao ADe, TSituacao APara, TOperacao AOperacao)
{
    return QStringLiteral("A venda %1 está na situação \"%2\" e não pode passar a \"%3\" por %4: nada foi gravado.")
        .arg(AVenda)
        .arg(QString::fromUtf8(TSituacaoVenda::Respostas(ADe).Descricao),
             QString::fromUtf8(TSituacaoVenda::Respostas(APara).Descricao), QString::fromUtf8(Info(AOperacao).Descricao));
}
