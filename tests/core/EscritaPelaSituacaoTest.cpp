// Every write of a sale's state asks its situation, in the program (TTransicaoVenda) and in the
// database (the trigger VENDAS_SITUACAO_PERMITIDA over FN_VENDA_SITUACAO and VENDAS_TRANSICOES):
// - the program's tables and the database's are one, line by line, and the answers of what may be
//   done to a sale agree with the moves its operations make;
// - every move between two situations, by every operation, is tried both ways, through the
//   program's function and as a bare UPDATE with the operation named: both allow the same ones;
// - the three readings of a sale's situation (the program's, the view's and the trigger's
//   function) agree over every combination of the values the state columns take;
// - upgrade 083 brings a cancellation an older version stored by its code alone in, once.

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/TFrmAtualizaBanco.h"
#include "core/TSituacaoVenda.h"
#include "core/TTransicaoVenda.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

using S = TSituacaoVenda::TSituacao;
using O = TTransicaoVenda::TOperacao;

QString sim(bool ABool) { return ABool ? QStringLiteral("SIM") : QStringLiteral("NAO"); }

QString documento(TSituacaoVenda::TDocumento ADocumento)
{
    switch (ADocumento) {
    case TSituacaoVenda::TDocumento::Autorizado:
        return QStringLiteral("AUTORIZADO");
    case TSituacaoVenda::TDocumento::Contingencia:
        return QStringLiteral("CONTINGENCIA");
    case TSituacaoVenda::TDocumento::Denegado:
        return QStringLiteral("DENEGADO");
    case TSituacaoVenda::TDocumento::Cancelado:
        return QStringLiteral("CANCELADO");
    case TSituacaoVenda::TDocumento::Nenhum:
        break;
    }
    return QStringLiteral("NENHUM");
}

QString codigo(S ASituacao) { return QString::fromLatin1(TSituacaoVenda::Respostas(ASituacao).Codigo); }

// Every operation, Nenhuma (a write that names none) first.
QList<O> todasAsOperacoes()
{
    QList<O> ops{O::Nenhuma};
    for (const TTransicaoVenda::TInfoOperacao& o : TTransicaoVenda::Operacoes())
        ops << o.Operacao;
    return ops;
}

QString nomeOperacao(O AOperacao)
{
    return AOperacao == O::Nenhuma ? QStringLiteral("(nenhuma)") : QString::fromLatin1(TTransicaoVenda::Info(AOperacao).Codigo);
}

class EscritaPelaSituacao : public TestSessoes
{
protected:
    QStringList linhas(const QString& ASql)
    {
        Query q(dm.DBConexao, ASql);
        QStringList r;
        for (q.open(); !q.eof(); q.next()) {
            QStringList l;
            for (int i = 0; i < q.fieldCount(); ++i)
                l << q.field(i).asString().trimmed();
            r << l.join(u'|');
        }
        return r;
    }
};

// The program's tables and the database's are one: the situations with every answer, the
// operations and the moves, in the same order.
using EscritaPelaSituacaoTabela = EscritaPelaSituacao;

TEST_F(EscritaPelaSituacaoTabela, OProgramaEOBancoTemAsMesmasLinhas)
{
    QStringList situacoes;
    int ordem = 0;
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela())
        situacoes << QStringList{QString::number(++ordem), QString::fromLatin1(r.Codigo), sim(r.SeguraPedido),
                                 sim(r.Vigente), documento(r.Documento), sim(r.Transmitivel), sim(r.AguardaFechamento),
                                 sim(r.AguardaCaixa), sim(r.AguardaEstorno), sim(r.Encerrada), QString::fromUtf8(r.Descricao),
                                 sim(r.TomaPagamentos), sim(r.ConcluivelNoBalcao), sim(r.Cancelavel), sim(r.Consultavel)}
                         .join(u'|');
    EXPECT_EQ(linhas(QStringLiteral("SELECT ORDEM, SITUACAO, SEGURA_PEDIDO, VIGENTE, DOCUMENTO, TRANSMITIVEL, "
                                    "AGUARDA_FECHAMENTO, AGUARDA_CAIXA, AGUARDA_ESTORNO, ENCERRADA, DESCRICAO, "
                                    "TOMA_PAGAMENTOS, CONCLUIVEL_NO_BALCAO, CANCELAVEL, CONSULTAVEL FROM VENDAS_SITUACOES "
                                    "ORDER BY ORDEM")),
              situacoes);

    QStringList operacoes;
    ordem = 0;
    for (const TTransicaoVenda::TInfoOperacao& o : TTransicaoVenda::Operacoes())
        operacoes << QStringLiteral("%1|%2|%3").arg(++ordem).arg(QString::fromLatin1(o.Codigo), QString::fromUtf8(o.Descricao));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ORDEM, OPERACAO, DESCRICAO FROM VENDAS_OPERACOES ORDER BY ORDEM")), operacoes);

    QStringList transicoes;
    ordem = 0;
    for (const TTransicaoVenda::TTransicao& t : TTransicaoVenda::Tabela())
        transicoes << QStringLiteral("%1|%2|%3|%4").arg(++ordem).arg(codigo(t.De), codigo(t.Para), nomeOperacao(t.Operacao));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ORDEM, DE, PARA, OPERACAO FROM VENDAS_TRANSICOES ORDER BY ORDEM")), transicoes);
}

// What a situation says may be done to a sale is what the operations may do from it; and a sale
// open at a counter leaves that state only by its counter or a denial, never by the lists' send,
// resend, recovery or adoption.
TEST_F(EscritaPelaSituacaoTabela, AsRespostasSaoAsOperacoesQueSaemDaSituacao)
{
    // A send, resend, recovery or adoption that moves the sale (storing again the answer of an
    // authorised NFC-e moves nothing).
    const auto movePorTransmissao = [](S ASituacao) {
        for (const TTransicaoVenda::TTransicao& t : TTransicaoVenda::Tabela())
            if (t.De == ASituacao && t.Para != ASituacao && t.Operacao == O::Transmissao)
                return true;
        return false;
    };
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela()) {
        SCOPED_TRACE(r.Codigo);
        EXPECT_EQ(r.Transmitivel, movePorTransmissao(r.Situacao));
        EXPECT_EQ(r.ConcluivelNoBalcao, TTransicaoVenda::PodeFazer(O::ConclusaoBalcao, r.Situacao));
        EXPECT_EQ(r.ConcluivelNoBalcao, TTransicaoVenda::PodeFazer(O::DesistenciaBalcao, r.Situacao));
        EXPECT_EQ(r.Cancelavel, TTransicaoVenda::PodeFazer(O::Cancelamento, r.Situacao));
        EXPECT_EQ(r.AguardaFechamento, TTransicaoVenda::PodeFazer(O::FechamentoNFe, r.Situacao));
        EXPECT_EQ(r.AguardaEstorno, TTransicaoVenda::PodeFazer(O::Estorno, r.Situacao));
        // Only a query's answer is recorded on it: it is never sent, and a send never moves it.
        EXPECT_EQ(r.Consultavel, TTransicaoVenda::PodeFazer(O::Consulta, r.Situacao));
        if (r.Consultavel) {
            EXPECT_FALSE(r.Transmitivel || TTransicaoVenda::PodeFazer(O::Transmissao, r.Situacao));
        }
        // Items and payments go only into a sale still being made, which no closing or
        // cancellation acts on.
        if (r.TomaPagamentos) {
            EXPECT_FALSE(r.Vigente || r.Encerrada || r.Cancelavel || r.AguardaFechamento);
        }
    }
    for (const TTransicaoVenda::TTransicao& t : TTransicaoVenda::Tabela()) {
        if (t.De == S::Aberta && t.Para != S::Aberta) {
            EXPECT_TRUE(t.Operacao == O::ConclusaoBalcao || t.Operacao == O::DesistenciaBalcao || t.Operacao == O::Denegacao)
                << codigo(t.Para).toStdString() << " por " << nomeOperacao(t.Operacao).toStdString();
        }
    }
}

// One row in each situation, as its writer leaves it (NULL columns are null pointers).
struct LinhaSituacao
{
    S situacao;
    const char* tipoNF;
    const char* status;
    const char* operacao;
    const char* transmitido;
    const char* codigo;
    const char* protocoloUso;
    const char* protocoloDenegacao;
    bool estorno;
};

const LinhaSituacao kLinhas[] = {
    {S::Rascunho, "NFE", "ABERTO", "SAIDA", "NAO", "1", nullptr, nullptr, false},
    {S::Aberta, "NFCE", "ABERTO", "SAIDA", "NAO", "G", nullptr, nullptr, false},
    {S::AguardandoSefaz, "NFCE", "AGUARDANDO_SEFAZ", "SAIDA", "NAO", "G", nullptr, nullptr, false},
    {S::NFeAutorizadaAFechar, "NFE", "TRANSMITIDO", "SAIDA", "SIM", "100", "135260000000101", nullptr, false},
    {S::NFeContingenciaAFechar, "NFE", "CONTIGENCIA", "SAIDA", "NAO", "7", nullptr, nullptr, false},
    {S::NFeFechada, "NFE", "FECHADO", "SAIDA", "SIM", "100", "135260000000102", nullptr, false},
    {S::NFeFechadaContingencia, "NFE", "FECHADO", "SAIDA", "NAO", "7", nullptr, nullptr, false},
    {S::NFeFechadaSemProtocolo, "NFE", "FECHADO", "SAIDA", "NAO", "1", nullptr, nullptr, false},
    {S::NFCeAutorizada, "NFCE", "TRANSMITIDO", "SAIDA", "SIM", "100", "135260000000103", nullptr, false},
    {S::NFCeContingencia, "NFCE", "CONTIGENCIA", "SAIDA", "OFFLINE", "0", nullptr, nullptr, false},
    {S::Faturada, "PDV", "FATURADO", "SAIDA", "NAO", "A", nullptr, nullptr, false},
    {S::Denegada, "NFCE", "DENEGADO", "SAIDA", nullptr, "110", nullptr, "135260000000104", false},
    {S::DenegadaEstornoAguardando, "NFCE", "DENEGADO", "SAIDA", nullptr, "301", nullptr, "135260000000105", true},
    {S::CanceladaAutorizada, "NFCE", "CANCELADO", "CANCELADO", "SIM", "3", "135260000000106", nullptr, false},
    {S::Cancelada, "PDV", "CANCELADO", "CANCELADO", "NAO", "3", nullptr, nullptr, false},
    {S::CanceladaAutorizadaEstornoAguardando, "NFCE", "CANCELADO", "CANCELADO", "SIM", "3", "135260000000107", nullptr, true},
    {S::CanceladaEstornoAguardando, "NFE", "CANCELADO", "CANCELADO", "NAO", "3", nullptr, nullptr, true},
    {S::Inutilizada, "NFCE", nullptr, nullptr, nullptr, "I", nullptr, nullptr, false},
    {S::NFCeEnviadaSemResposta, "NFCE", "NAO", "SAIDA", "OFFLINE", "0", nullptr, nullptr, false},
    {S::Outra, "NFCE", "SIM", "SAIDA", "SIM", "539", nullptr, nullptr, false},
};

const LinhaSituacao& linhaDe(S ASituacao)
{
    return *std::find_if(std::begin(kLinhas), std::end(kLinhas), [&](const LinhaSituacao& l) { return l.situacao == ASituacao; });
}

QVariant texto(const char* ATexto) { return ATexto ? QVariant(QString::fromLatin1(ATexto)) : QVariant(); }

QList<TTransicaoVenda::TColuna> colunasDe(const LinhaSituacao& l)
{
    return {{QStringLiteral("TIPO_NF"), texto(l.tipoNF), {}},
            {QStringLiteral("STATUS"), texto(l.status), {}},
            {QStringLiteral("OPERACAO"), texto(l.operacao), {}},
            {QStringLiteral("NFE_TRANSMITIDO"), texto(l.transmitido), {}},
            {QStringLiteral("NFE_SITUACAOCODIGO"), texto(l.codigo), {}},
            {QStringLiteral("NFE_PROTOCOLOUSO"), texto(l.protocoloUso), {}},
            {QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), texto(l.protocoloDenegacao), {}}};
}

class EscritaPelaSituacaoTransicoes : public EscritaPelaSituacao
{
protected:
    // A committed row in situation ASituacao; with AEstorno, its refund waits (a denied sale's
    // does; another's only so that a denial written over it reads as one whose refund waits).
    int inserir(const LinhaSituacao& l, bool AEstorno)
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO, "
                                             "NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO, NFE_PROTOCOLO_DENEGACAO) VALUES "
                                             "(1, :T, :S, :O, :TR, :C, :PU, :PD) RETURNING CODIGO"));
        const std::pair<const char*, const char*> valores[] = {{"T", l.tipoNF},       {"S", l.status},
                                                               {"O", l.operacao},     {"TR", l.transmitido},
                                                               {"C", l.codigo},       {"PU", l.protocoloUso},
                                                               {"PD", l.protocoloDenegacao}};
        for (const auto& [nome, valor] : valores)
            ligarValor(q.param(QString::fromLatin1(nome)), texto(valor));
        q.execute();
        const int v = q.field(0).asInteger();
        if (AEstorno)
            executar(QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA) VALUES "
                                    "(:V, 1, 7, CURRENT_TIMESTAMP)"),
                     {{"V", v}});
        return v;
    }

    // The attempt inside a transaction that is rolled back whatever it did: true when it wrote.
    bool tentar(const std::function<void()>& AEscrita, QString* ARecusa = nullptr)
    {
        Transaction& t = dm.DBConexao.defaultTransaction();
        t.start();
        bool escreveu = true;
        try {
            AEscrita();
        } catch (const std::exception& e) {
            escreveu = false;
            if (ARecusa)
                *ARecusa = QString::fromUtf8(e.what());
        }
        t.rollback();
        return escreveu;
    }

    void nomearOperacao(int AVenda, O AOperacao)
    {
        if (AOperacao == O::Nenhuma)
            return;
        (void)valor(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'ZAVO_TRANSICAO_VENDA', :T) FROM RDB$DATABASE"),
                    {{"T", QStringLiteral("%1:%2").arg(nomeOperacao(AOperacao)).arg(AVenda)}});
    }

    void escreverDireto(int AVenda, const QList<TTransicaoVenda::TColuna>& AColunas)
    {
        Query q(dm.DBConexao, QStringLiteral("UPDATE VENDAS SET TIPO_NF = :C0, STATUS = :C1, OPERACAO = :C2, "
                                             "NFE_TRANSMITIDO = :C3, NFE_SITUACAOCODIGO = :C4, NFE_PROTOCOLOUSO = :C5, "
                                             "NFE_PROTOCOLO_DENEGACAO = :C6 WHERE CODIGO = :V"));
        for (int i = 0; i < AColunas.size(); ++i)
            ligarValor(q.param(QStringLiteral("C%1").arg(i)), AColunas.at(i).Valor);
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.execute();
    }
};

// For every situation, every other (and itself) and every operation: the program's function and
// the database's trigger allow the same moves. The trigger allows any write that keeps the
// situation; the program asks, besides, that the operation may act on a sale in it.
TEST_F(EscritaPelaSituacaoTransicoes, OBancoEAFuncaoPermitemOsMesmosMovimentos)
{
    inserirEmpresa(1, QStringLiteral("MERCADO UM"));
    // One row per situation, and one whose refund waits for every situation a denial may be
    // written over (its refund is read the same before and after the write).
    // A situation read otherwise when the sale's refund waits (a denied or cancelled sale's): no
    // row of it has a refund waiting, and no write of the sale moves it to or from its twin whose
    // refund waits (the refund's own row does, by the operation Estorno).
    const auto gemea = [](S ASituacao) {
        return ASituacao == S::Denegada || ASituacao == S::CanceladaAutorizada || ASituacao == S::Cancelada;
    };
    std::map<S, int> semEstorno;
    std::map<S, int> comEstorno;
    for (const LinhaSituacao& l : kLinhas) {
        if (!l.estorno)
            semEstorno[l.situacao] = inserir(l, false);
        if (!gemea(l.situacao))
            comEstorno[l.situacao] = inserir(l, true);
    }
    QStringList divergencias;
    int permitidas = 0;
    for (const LinhaSituacao& de : kLinhas) {
        for (const LinhaSituacao& para : kLinhas) {
            const bool estorno = de.estorno || para.estorno;
            if (estorno && (gemea(de.situacao) || gemea(para.situacao)))
                continue;
            const int v = estorno ? comEstorno[de.situacao] : semEstorno[de.situacao];
            ASSERT_GT(v, 0) << codigo(de.situacao).toStdString();
            const TSituacaoVenda::TLeitura antes = TSituacaoVenda::Ler(dm.DBConexao, v);
            ASSERT_EQ(TSituacaoVenda::Classificar(antes), de.situacao) << codigo(de.situacao).toStdString();
            const QList<TTransicaoVenda::TColuna> colunas = colunasDe(para);
            ASSERT_EQ(TTransicaoVenda::Resultado(antes, colunas), para.situacao) << codigo(para.situacao).toStdString();
            for (const O op : todasAsOperacoes()) {
                const QString caso = QStringLiteral("%1 -> %2 por %3")
                                         .arg(codigo(de.situacao), codigo(para.situacao), nomeOperacao(op));
                const bool movimento = TTransicaoVenda::Permitida(de.situacao, para.situacao, op);
                const bool pelaFuncao = movimento && TTransicaoVenda::PodeFazer(op, de.situacao);
                const bool peloBanco = tentar([&] {
                    nomearOperacao(v, op);
                    escreverDireto(v, colunas);
                });
                const bool funcao = tentar([&] {
                    TTransicaoVenda::TEscrita escrita;
                    escrita.Operacao = op;
                    escrita.Colunas = colunas;
                    if (!TTransicaoVenda::Escrever(dm.DBConexao, v, escrita))
                        throw std::runtime_error("nada escrito");
                });
                if (peloBanco != movimento)
                    divergencias << caso + (peloBanco ? QStringLiteral(": o banco permite") : QStringLiteral(": o banco recusa"));
                if (funcao != pelaFuncao)
                    divergencias << caso + (funcao ? QStringLiteral(": a função permite") : QStringLiteral(": a função recusa"));
                permitidas += de.situacao != para.situacao && peloBanco && funcao ? 1 : 0;
            }
            // Nothing the attempts did stayed.
            ASSERT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), de.situacao);
        }
    }
    EXPECT_EQ(divergencias, QStringList());
    // Every move of the table a write of the sale makes was made, through the function and by the database alike.
    int movimentos = 0;
    for (const TTransicaoVenda::TTransicao& t : TTransicaoVenda::Tabela())
        movimentos += t.De != t.Para && t.Operacao != O::Estorno ? 1 : 0;
    EXPECT_EQ(permitidas, movimentos);
}

// A refusal is told as it is, the same sentence from either side, naming the sale, what it is and
// what it would become; an operation named for another sale permits nothing on this one.
TEST_F(EscritaPelaSituacaoTransicoes, ARecusaNomeiaAVendaEOQueElaE)
{
    inserirEmpresa(1, QStringLiteral("MERCADO UM"));
    const int aberta = inserir(linhaDe(S::Aberta), false);
    const int outra = inserir(linhaDe(S::Aberta), false);
    const QList<TTransicaoVenda::TColuna> autorizada = colunasDe(linhaDe(S::NFCeAutorizada));

    QString recusa;
    EXPECT_FALSE(tentar([&] { escreverDireto(aberta, autorizada); }, &recusa));
    const QString semOperacao = TTransicaoVenda::MensagemTransicao(aberta, S::Aberta, S::NFCeAutorizada, O::Nenhuma);
    EXPECT_EQ(semOperacao, QStringLiteral("A venda %1 está na situação \"Venda aberta no balcão\" e não pode passar a "
                                          "\"NFC-e autorizada\" por gravação fora das operações do programa: nada foi "
                                          "gravado.")
                               .arg(aberta));
    try {
        Transaction& t = dm.DBConexao.defaultTransaction();
        t.start();
        try {
            escreverDireto(aberta, autorizada);
        } catch (...) {
            t.rollback();
            throw;
        }
        t.rollback();
        ADD_FAILURE() << "escrita direta aceita";
    } catch (const DbError& e) {
        EXPECT_EQ(e.meaning(), DbError::Meaning::Refusal);
        EXPECT_EQ(e.userText(), semOperacao);
    }

    // The counter's conclusion named for another sale: refused here.
    EXPECT_FALSE(tentar([&] {
        nomearOperacao(outra, O::ConclusaoBalcao);
        escreverDireto(aberta, autorizada);
    }, &recusa));
    EXPECT_TRUE(recusa.contains(semOperacao)) << recusa.toStdString();
    // Named for this one, the counter's conclusion passes; the lists' send does not.
    EXPECT_TRUE(tentar([&] {
        nomearOperacao(aberta, O::ConclusaoBalcao);
        escreverDireto(aberta, autorizada);
    }));
    EXPECT_FALSE(tentar([&] {
        nomearOperacao(aberta, O::Transmissao);
        escreverDireto(aberta, autorizada);
    }, &recusa));
    EXPECT_TRUE(recusa.contains(TTransicaoVenda::MensagemTransicao(aberta, S::Aberta, S::NFCeAutorizada, O::Transmissao)))
        << recusa.toStdString();

    // The program refuses before writing, with the sentence that names what it would not do.
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = O::Transmissao;
    escrita.Colunas = autorizada;
    try {
        (void)TTransicaoVenda::Escrever(dm.DBConexao, aberta, escrita);
        ADD_FAILURE() << "a função escreveu";
    } catch (const ERecusaTransicaoVenda& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A venda %1 está na situação \"Venda aberta no balcão\" e não aceita envio, "
                                               "reenvio, recuperação ou adoção do documento fiscal: nada foi gravado.")
                                    .arg(aberta));
    }
    EXPECT_FALSE(dm.DBConexao.inTransaction());
    EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, aberta)), S::Aberta);
    // The operation is never left named after the write, done or refused.
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(RDB$GET_CONTEXT('USER_TRANSACTION', 'ZAVO_TRANSICAO_VENDA'), '-') "
                                   "FROM RDB$DATABASE")),
              QStringLiteral("-"));
}

// The readings of a sale's situation (the program's, VIEW_VENDAS_SITUACAO's, and FN_VENDA_SITUACAO's,
// which the trigger uses) over every combination of the values each state column takes: each value a
// writer or an older version writes, NULL and empty included, every code the fiscal engine takes
// for an authorisation, a denial or a cancellation, the two protocols present or not, and a refund
// waiting or not. The rows are made by one statement from the values' lists and read by one query.
class EscritaPelaSituacaoLeituras : public EscritaPelaSituacao
{
protected:
    // "(SELECT CAST(v AS VARCHAR(60)) AS X FROM RDB$DATABASE UNION ALL ...)" for the values (nullptr is NULL).
    static QString lista(const QList<const char*>& AValores, const QString& AAlias)
    {
        QStringList partes;
        for (const char* v : AValores)
            partes << QStringLiteral("SELECT CAST(%1 AS VARCHAR(60)) AS X FROM RDB$DATABASE")
                          .arg(v ? QStringLiteral("'%1'").arg(QString::fromLatin1(v)) : QStringLiteral("NULL"));
        return QStringLiteral("(%1) %2").arg(partes.join(QStringLiteral(" UNION ALL ")), AAlias);
    }
    // The same for pairs of values, as columns X and Y.
    static QString pares(const QList<std::pair<const char*, const char*>>& AValores, const QString& AAlias)
    {
        const auto v = [](const char* t) {
            return t ? QStringLiteral("CAST('%1' AS VARCHAR(60))").arg(QString::fromLatin1(t))
                     : QStringLiteral("CAST(NULL AS VARCHAR(60))");
        };
        QStringList partes;
        for (const auto& [x, y] : AValores)
            partes << QStringLiteral("SELECT %1 AS X, %2 AS Y FROM RDB$DATABASE").arg(v(x), v(y));
        return QStringLiteral("(%1) %2").arg(partes.join(QStringLiteral(" UNION ALL ")), AAlias);
    }
};

TEST_F(EscritaPelaSituacaoLeituras, OProgramaAVisaoEAFuncaoLeemOMesmoEmTodasAsCombinacoes)
{
    inserirEmpresa(1, QStringLiteral("MERCADO UM"));
    // The codes writers store, the NF-e list's tab codes, and every code the engine reads as an
    // authorisation, a denial or a cancellation.
    std::set<QString> codigosTexto = {QStringLiteral(""),  QStringLiteral("A"),   QStringLiteral("G"),   QStringLiteral("D"),
                                      QStringLiteral("I"), QStringLiteral("0"),   QStringLiteral("1"),   QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5"),   QStringLiteral("7"),   QStringLiteral("204"),
                                      QStringLiteral("217"), QStringLiteral("539")};
    for (int c = 1; c < 1000; ++c)
        if (TFisNFe::CstatConfirmada(c) || TFisNFe::CstatCancelada(c) || TSituacaoVenda::CodigoDenegacao(QString::number(c)))
            codigosTexto.insert(QString::number(c));
    for (const QString& c : {QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("110"), QStringLiteral("301"),
                             QStringLiteral("302"), QStringLiteral("101"), QStringLiteral("135"), QStringLiteral("151"),
                             QStringLiteral("155")})
        EXPECT_TRUE(codigosTexto.count(c)) << c.toStdString();
    QList<QByteArray> guardados;
    for (const QString& c : codigosTexto)
        guardados << c.toLatin1();
    QList<const char*> codigos{nullptr};
    for (const QByteArray& c : guardados)
        codigos << c.constData();

    const QList<const char*> tipos{nullptr, "", "NFE", "NFCE", "PDV", "SAT"};
    const QList<const char*> status{nullptr,   "",    "ABERTO", "TRANSMITIDO", "CONTIGENCIA", "FATURADO", "FECHADO",
                                    "CANCELADO", "SIM", "NAO",    "DENEGADO",    "AGUARDANDO_SEFAZ"};
    const QList<const char*> operacoes{nullptr, "", "SAIDA", "CANCELADO"};
    const QList<const char*> transmitidos{nullptr, "", "NAO", "SIM", "OFFLINE"};
    // The use protocol and the denial's, each present or absent (NULL, or empty as a blank field
    // an older version stored), in every pairing the readings tell apart.
    const char* const p = "135260000000999";
    const QList<std::pair<const char*, const char*>> protocolos{
        {nullptr, nullptr}, {"", ""}, {p, nullptr}, {nullptr, p}, {p, p}};
    // The refund's mark rides on NUMERO_NOTAFISCAL (1: its row of ESTORNOS_AGUARDANDO_CAIXA).
    const QList<const char*> estornos{"0", "1"};

    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                            "NFE_PROTOCOLOUSO, NFE_PROTOCOLO_DENEGACAO, NUMERO_NOTAFISCAL) SELECT 1, T.X, S.X, O.X, TR.X, "
                            "C.X, P.X, P.Y, CAST(E.X AS INTEGER) FROM %1 CROSS JOIN %2 CROSS JOIN %3 CROSS JOIN %4 "
                            "CROSS JOIN %5 CROSS JOIN %6 CROSS JOIN %7")
                 .arg(lista(tipos, QStringLiteral("T")), lista(status, QStringLiteral("S")),
                      lista(operacoes, QStringLiteral("O")), lista(transmitidos, QStringLiteral("TR")),
                      lista(codigos, QStringLiteral("C")), pares(protocolos, QStringLiteral("P")),
                      lista(estornos, QStringLiteral("E"))));
    executar(QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA) SELECT CODIGO, 1, "
                            "7, CURRENT_TIMESTAMP FROM VENDAS WHERE NUMERO_NOTAFISCAL = 1"));
    const qsizetype combinacoes = tipos.size() * status.size() * operacoes.size() * transmitidos.size() * codigos.size()
                                  * protocolos.size() * estornos.size();

    Query q(dm.DBConexao,
            QStringLiteral("SELECT V.TIPO_NF, V.STATUS, V.OPERACAO, V.NFE_TRANSMITIDO, V.NFE_SITUACAOCODIGO, "
                           "V.NFE_PROTOCOLOUSO, V.NFE_PROTOCOLO_DENEGACAO, V.NUMERO_NOTAFISCAL, S.SITUACAO, "
                           "FN_VENDA_SITUACAO(V.TIPO_NF, V.STATUS, V.OPERACAO, V.NFE_TRANSMITIDO, V.NFE_SITUACAOCODIGO, "
                           "V.NFE_PROTOCOLOUSO, V.NFE_PROTOCOLO_DENEGACAO, V.NUMERO_NOTAFISCAL) FROM VENDAS V "
                           "LEFT JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO"));
    qsizetype lidas = 0;
    QStringList divergencias;
    QSet<QString> vistas;
    const auto campo = [&q](int i) { return q.field(i).isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(q.field(i).asString()); };
    for (q.open(); !q.eof(); q.next()) {
        ++lidas;
        TSituacaoVenda::TLeitura l;
        l.Existe = true;
        l.TIPO_NF = q.field(0).asString().trimmed();
        l.STATUS = q.field(1).asString().trimmed();
        l.OPERACAO = q.field(2).asString().trimmed();
        l.NFE_TRANSMITIDO = q.field(3).asString().trimmed();
        l.NFE_SITUACAOCODIGO = q.field(4).asString().trimmed();
        l.NFE_PROTOCOLOUSO = q.field(5).asString().trimmed();
        l.NFE_PROTOCOLO_DENEGACAO = q.field(6).asString().trimmed();
        l.EstornoAguardando = q.field(7).asInteger() == 1;
        const QString programa = codigo(TSituacaoVenda::Classificar(l));
        const QString visao = q.field(8).asString().trimmed();
        const QString funcao = q.field(9).asString().trimmed();
        vistas.insert(programa);
        if ((programa != visao || programa != funcao) && divergencias.size() < 20)
            divergencias << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8: programa %9, visão %10, função %11")
                                .arg(campo(0), campo(1), campo(2), campo(3), campo(4), campo(5), campo(6),
                                     q.field(7).asString())
                                .arg(programa, visao, funcao);
    }
    EXPECT_EQ(lidas, combinacoes);
    EXPECT_EQ(divergencias, QStringList());
    // The combinations reach every situation.
    for (const TSituacaoVenda::TRespostas& r : TSituacaoVenda::Tabela())
        EXPECT_TRUE(vistas.contains(QString::fromLatin1(r.Codigo))) << r.Codigo;
}

// A database an older version left: an NF-e whose cancellation the authority answered with 151
// (out of its deadline) stored by the code alone, still 'FECHADO', its order billed and an
// instalment open; an NFC-e cancelled with 101 and no marks whose order another sale in force
// carries; an NF-e authorised and closed. The upgrade records the cancellations as the program
// records one now (both marks, the lists' code '3', the authority's code kept), cancels the first
// one's instalment and order and leaves the order another sale carries, and the NF-e in force, as
// they were. A second run changes nothing.
class EscritaPelaSituacaoAtualizacao : public EscritaPelaSituacao
{
protected:
    int venda(const char* ATipo, const char* AStatus, const char* ATransmitido, const char* ACodigo, int APedido)
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO, "
                                             "NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO, ID_PEDIDO, TOTAL_NF, EMISSAO) VALUES "
                                             "(1, :T, :S, 'SAIDA', :TR, :C, '135260000000301', :P, 50, CURRENT_DATE) "
                                             "RETURNING CODIGO"));
        ligarValor(q.param(QStringLiteral("T")), texto(ATipo));
        ligarValor(q.param(QStringLiteral("S")), texto(AStatus));
        ligarValor(q.param(QStringLiteral("TR")), texto(ATransmitido));
        ligarValor(q.param(QStringLiteral("C")), texto(ACodigo));
        ligarValor(q.param(QStringLiteral("P")), APedido > 0 ? QVariant(APedido) : QVariant());
        q.execute();
        return q.field(0).asInteger();
    }
    void pedido(int APedido)
    {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) VALUES "
                                "(:P, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'FATURADO', 50)"),
                 {{"P", APedido}});
    }
    // The rows the upgrade may touch, as text.
    QStringList instantaneo()
    {
        return linhas(QStringLiteral("SELECT 'V', CODIGO, TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                                     "CANCELAMENTO_CODIGORETORNO FROM VENDAS ORDER BY CODIGO"))
               + linhas(QStringLiteral("SELECT 'P', CODIGO, STATUS, APROVADO FROM PEDIDOS ORDER BY CODIGO"))
               + linhas(QStringLiteral("SELECT 'R', CODIGO, IDVENDA, QUITADO, VALOR_SALDO FROM FIN_CTARECEBER ORDER BY CODIGO"));
    }
    void atualizarDesde082()
    {
        executar(QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '082' WHERE ATIVO = 'SIM'"));
        TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
        ASSERT_EQ(valor(QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
                  QStringLiteral("%1").arg(TFrmAtualizaBanco::UltimaVersao(), 3, 10, QLatin1Char('0')));
    }
};

TEST_F(EscritaPelaSituacaoAtualizacao, CancelamentoGuardadoSoPeloCodigoEntraUmaVez)
{
    inserirEmpresa(1, QStringLiteral("MERCADO UM"));
    pedido(900);
    pedido(901);
    const int fora = venda("NFE", "FECHADO", "SIM", "151", 900);
    comVendaAberta(fora, [&] {
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, DOCUMENTO, VALOR, VALOR_SALDO, QUITADO, DATA, "
                                "VENCIMENTO) VALUES (1, :V, '1/1', 20, 20, 'NAO', CURRENT_DATE, CURRENT_DATE)"),
                 {{"V", fora}});
    });
    const int semMarcas = venda("NFCE", "TRANSMITIDO", "SIM", "101", 901);
    const int carrega = venda("NFCE", "TRANSMITIDO", "SIM", "100", 901);
    const int vigente = venda("NFE", "FECHADO", "SIM", "100", 0);
    // Both cancellations are read as such before the marks: out of the figures, a cancelled
    // document, titles leaving with them.
    for (const int v : {fora, semMarcas}) {
        EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), S::CanceladaAutorizada) << v;
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", v}}),
                  QStringLiteral("CANCELADA_AUTORIZADA"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}),
                  QStringLiteral("0"));
    }
    const QString antesVigente = linhas(QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(vigente)).join(u'\n');
    const QString antesCarrega = linhas(QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(carrega)).join(u'\n');

    atualizarDesde082();

    const auto marcas = [&](int v) {
        return valor(QStringLiteral("SELECT STATUS || '|' || OPERACAO || '|' || NFE_SITUACAOCODIGO || '|' || "
                                    "CANCELAMENTO_CODIGORETORNO FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}});
    };
    EXPECT_EQ(marcas(fora), QStringLiteral("CANCELADO|CANCELADO|3|151"));
    EXPECT_EQ(marcas(semMarcas), QStringLiteral("CANCELADO|CANCELADO|3|101"));
    for (const int v : {fora, semMarcas})
        EXPECT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), S::CanceladaAutorizada) << v;
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO || '|' || CAST(VALOR_SALDO AS INTEGER) FROM FIN_CTARECEBER WHERE "
                                   "IDVENDA = :V"),
                    {{"V", fora}}),
              QStringLiteral("CENCELADO|0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 900")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 901")), QStringLiteral("FATURADO"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(vigente)).join(u'\n'), antesVigente);
    EXPECT_EQ(linhas(QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = %1").arg(carrega)).join(u'\n'), antesCarrega);

    const QStringList depois = instantaneo();
    atualizarDesde082();
    EXPECT_EQ(instantaneo(), depois);
}

// The cancellation codes are the program's own mark and every code the fiscal engine reads as a
// cancelled document, and nothing else.
TEST_F(EscritaPelaSituacaoLeituras, CadaCodigoDeCancelamentoDoMotorECancelamento)
{
    for (int c = 0; c < 1000; ++c)
        EXPECT_EQ(TSituacaoVenda::CodigoCancelamento(QString::number(c)), c == 3 || TFisNFe::CstatCancelada(c)) << c;
    EXPECT_TRUE(TSituacaoVenda::CodigoCancelamento(QStringLiteral(" 151 ")));
    for (const char* c : {"", "A", "I", "0151", "151x"})
        EXPECT_FALSE(TSituacaoVenda::CodigoCancelamento(QString::fromLatin1(c))) << c;
}

} // namespace
