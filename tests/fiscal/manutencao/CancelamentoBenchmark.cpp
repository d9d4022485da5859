// Not a test: what a sale's cancellation costs on a database holding a year of a busy shop's
// money, as a ratio to the same cancellation on a new database. Run it by hand on a Release build:
//
//     build/tests/fiscal/zavo_cancelamento_benchmark [register movements [bank movements [sales]]]
//                                                     (default 300000 100000 100)
//
// Each database gets the same sales to cancel: counter sales of 300,00 on 0/30/60, not fiscal, in
// the user's open register (their store-credit posting), each with its down payment received with
// the sale, its second instalment received in the office in cash (a movement of its own,
// 'CTARECEBER:<code>') and its third open. The "year" database holds, before them, a register a
// day for a year (closed) with the register movements spread over them (sales, withdrawals,
// supplies, and one in ten an office receipt of a title), the bank account's movements (PIX of
// sales, card settlements, and one in ten a receipt into the bank), and the titles those receipts
// settled. Every sale is cancelled as the NFC-e lists cancel a non-fiscal sale
// (TCancelamentoVendaNFCe::Aplicar, one transaction each: its marks, its stock, its money, its
// titles by SP_TITULOS_VENDA_ENCERRADA), and the median time of a cancellation (after five
// untimed ones on the same attachment) is printed for the new database, for the year, and for the
// year with the document indexes dropped (as the databases were before them), each as a multiple
// of the new database's. Every cancellation's
// outcome is checked: the down payment and the open instalment cancelled, the office's receipt
// kept with its movement; any other outcome ends the run with 1.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include <QCoreApplication>
#include <QDate>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

using benchmark_banco::executar;

constexpr int Usuario = 7;
// Cancellations run before the timed ones on each attachment.
constexpr int Aquecimento = 5;
constexpr int Conta = 1;
const QDate Inicio(2025, 1, 1);

int inteiro(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.open();
    return q.field(0).asInteger();
}

// The company, its terminal, the user and the bank account; the user's register open today.
int montarLoja(Connection& c)
{
    executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'MERCADO', "
                               "'11222333000181')"));
    executar(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA, PDVTIPOFISCAL) VALUES "
                               "(1, 'CAIXA-01', '10.0.0.1', 'SIM', 'NAO FISCAL')"));
    executar(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                               "(%1, 'ANA', 'ana', 'ADMIN', 1, 'SIM')")
                    .arg(Usuario));
    executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, "
                               "NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (%1, 1, 341, '0001', '12345', "
                               "'MERCADO', 0, 0, 'SIM')")
                    .arg(Conta));
    executar(c, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                               "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, %1, 'CAIXA-01', 'ABERTO', CURRENT_DATE, "
                               "'08:00:00', 100)")
                    .arg(Usuario));
    return inteiro(c, QStringLiteral("SELECT MAX(ID) FROM CAIXA WHERE STATUS = 'ABERTO'"));
}

// A year of the shop: a register a day (another user's, closed at the end of its day) with
// `movimentos` register movements over them, `bancarios` bank movements, and the office's titles
// of the receipts among them (one in ten movements of each).
void preencherAno(Connection& c, int movimentos, int bancarios)
{
    TransactionGuard guarda(c.defaultTransaction());
    Query caixa(c, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                                  "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 8, 'CAIXA-02', 'ABERTO', :D, '08:00:00', "
                                  "100) RETURNING ID"));
    Query titulo(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, DATA, VENCIMENTO, DOCUMENTO, VALOR, QUITADO, "
                                   "VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, CONTA_CREDITO, ESPECIE, TIPO) VALUES (1, :D, :D, "
                                   ":DOC, :V, 'SIM', :V, :D, :B, :CONTA, 'CREDITOLOJA', 'RECEBER') RETURNING CODIGO"));
    Query movimento(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, "
                                      "DC, VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, DOCUMENTO, ID_USUARIO) VALUES "
                                      "(:C, 1, :D, :T, :E, :DC, :VC, :VD, :H, 'SIM', :DOC, 8)"));
    struct Tipo
    {
        const char* tipo;
        const char* especie;
        bool credito;
    };
    const Tipo tipos[] = {{"VENDA", "DINHEIRO", true},   {"VENDA", "C-CREDITO", true}, {"VENDA", "C-DEBITO", true},
                          {"VENDA", "PRAZO", true},      {"VENDA", "PIX", true},       {"SANGRIA", "DINHEIRO", false},
                          {"SUPRIMENTO", "DINHEIRO", true}, {"VENDA", "DINHEIRO", true}, {"VENDA", "CHEQUE", true},
                          {"DUPLICATA-RE", "DINHEIRO", true}};
    Query fechar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', DATA_FECHA_CAIXA = DATA_ABRE_CAIXA, "
                                   "HORA_FECHA_CAIXA = '22:00:00' WHERE ID = :ID"));
    const int dias = 365;
    int documento = 0;
    for (int d = 0; d < dias; ++d) {
        const QDate dia = Inicio.addDays(d);
        caixa.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        caixa.open();
        const int id = caixa.field(0).asInteger();
        caixa.close();
        const int ate = static_cast<int>(static_cast<long long>(movimentos) * (d + 1) / dias);
        for (int m = static_cast<int>(static_cast<long long>(movimentos) * d / dias); m < ate; ++m) {
            const Tipo& t = tipos[m % std::size(tipos)];
            const Currency valor = Currency::fromRaw(100 * (100 + (m * 104729LL) % 30000));
            QString doc = QString::number(++documento);
            if (QLatin1String(t.tipo) == QLatin1String("DUPLICATA-RE")) {
                titulo.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
                titulo.param(QStringLiteral("DOC")).setString(QStringLiteral("R-%1").arg(m));
                titulo.param(QStringLiteral("V")).setCurrency(valor);
                titulo.param(QStringLiteral("B")).setString(QStringLiteral("CAIXA"));
                titulo.param(QStringLiteral("CONTA")).setNull();
                titulo.open();
                doc = QStringLiteral("CTARECEBER:%1").arg(titulo.field(0).asInteger());
                titulo.close();
            }
            movimento.param(QStringLiteral("C")).setInteger(id);
            movimento.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
            movimento.param(QStringLiteral("T")).setString(QString::fromLatin1(t.tipo));
            movimento.param(QStringLiteral("E")).setString(QString::fromLatin1(t.especie));
            movimento.param(QStringLiteral("DC")).setString(t.credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
            movimento.param(QStringLiteral("VC")).setCurrency(t.credito ? valor : Currency());
            movimento.param(QStringLiteral("VD")).setCurrency(t.credito ? Currency() : valor);
            movimento.param(QStringLiteral("H")).setString(QStringLiteral("%1 %2").arg(QString::fromLatin1(t.tipo),
                                                                                       QString::fromLatin1(t.especie)));
            movimento.param(QStringLiteral("DOC")).setString(doc);
            movimento.execute();
        }
        // Closed at the end of its day: a user has one register open at a time.
        fechar.param(QStringLiteral("ID")).setInteger(id);
        fechar.execute();
    }
    Query banco(c, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, "
                                  "VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO) VALUES (1, :CONTA, :D, :DC, :VC, "
                                  ":VD, :DOC, :H, 'SIM', :MES, :ANO)"));
    for (int b = 0; b < bancarios; ++b) {
        const QDate dia = Inicio.addDays(b * dias / std::max(1, bancarios));
        const Currency valor = Currency::fromRaw(100 * (100 + (b * 7919LL) % 50000));
        const int tipo = b % 10;
        QString doc = tipo < 6 ? QStringLiteral("PDV: %1").arg(b) : tipo < 9 ? QStringLiteral("LOTE-%1").arg(b)
                                                                              : QString();
        if (tipo == 9) {
            titulo.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
            titulo.param(QStringLiteral("DOC")).setString(QStringLiteral("B-%1").arg(b));
            titulo.param(QStringLiteral("V")).setCurrency(valor);
            titulo.param(QStringLiteral("B")).setString(QStringLiteral("BANCO"));
            titulo.param(QStringLiteral("CONTA")).setInteger(Conta);
            titulo.open();
            doc = QStringLiteral("CTARECEBER:%1").arg(titulo.field(0).asInteger());
            titulo.close();
        }
        const bool credito = tipo != 8;
        banco.param(QStringLiteral("CONTA")).setInteger(Conta);
        banco.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        banco.param(QStringLiteral("DC")).setString(credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
        banco.param(QStringLiteral("VC")).setCurrency(credito ? valor : Currency());
        banco.param(QStringLiteral("VD")).setCurrency(credito ? Currency() : valor);
        banco.param(QStringLiteral("DOC")).setString(doc);
        banco.param(QStringLiteral("H")).setString(QStringLiteral("MOVIMENTO %1").arg(b));
        banco.param(QStringLiteral("MES")).setInteger(dia.month());
        banco.param(QStringLiteral("ANO")).setInteger(dia.year());
        banco.execute();
    }
    guarda.commit();
}

// `quantas` counter sales to cancel, as the counter and the office leave them (see the top).
QList<int> venderParaCancelar(Connection& c, int caixa, int quantas)
{
    TransactionGuard guarda(c.defaultTransaction());
    const int primeira = inteiro(c, QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM VENDAS"));
    Query venda(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, ID_USUARIO, STATUS, OPERACAO, "
                                  "NFE_TRANSMITIDO, TIPO_NF, MODELO, SERIE, NFE_SITUACAOCODIGO, EMISSAO, TOTAL_NF, "
                                  "VALORPRAZO, NOME_TERMINAL) VALUES (:V, 1, :C, %1, 'ABERTO', 'SAIDA', 'NAO', 'PDV', "
                                  "'PDV', 'PDV', 'A', CURRENT_DATE, 300, 300, 'CAIXA-01')")
                             .arg(Usuario));
    Query parcela(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, NOTAFISCAL, DATA, VENCIMENTO, PARCELA, "
                                    "DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, ESPECIE, TIPO) VALUES (1, :V, :NF, CURRENT_DATE, "
                                    "CURRENT_DATE + CAST(:DIAS AS INTEGER), :P, :DOC, 100, :Q, :PAGO, 'CREDITOLOJA', 'RECEBER')"));
    Query concluir(c, QStringLiteral("UPDATE VENDAS SET STATUS = 'FATURADO' WHERE CODIGO = :V"));
    Query postagem(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, "
                                     "VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, DOCUMENTO, ID_VENDA, ID_USUARIO) VALUES "
                                     "(:C, 1, CURRENT_DATE, 'A PRAZO', 'PRAZO', 'CREDITO', 300, 0, 'VENDA', 'SIM', :DOCV, :V, "
                                     "%1)")
                                .arg(Usuario));
    Query entrada(c, QStringLiteral("UPDATE FIN_CTARECEBER SET DATA_PAGTO = DATA WHERE IDVENDA = :V AND PARCELA = 1"));
    Query recebida(c, QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = 100, VALOR_SALDO = 0, "
                                     "DATA_PAGTO = CURRENT_DATE, BANCO_CAIXA = 'CAIXA', CONTACAIXA = :C WHERE IDVENDA = :V "
                                     "AND PARCELA = 2 RETURNING CODIGO"));
    Query recibo(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, "
                                   "VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, DOCUMENTO, ID_USUARIO) VALUES (:C, 1, "
                                   "CURRENT_DATE, 'DUPLICATA-RE', 'DINHEIRO', 'CREDITO', 100, 0, 'RECEBIMENTO', 'SIM', "
                                   ":DOC, %1)")
                              .arg(Usuario));
    QList<int> vendas;
    for (int i = 0; i < quantas; ++i) {
        const int v = primeira + i;
        venda.param(QStringLiteral("V")).setInteger(v);
        venda.param(QStringLiteral("C")).setInteger(caixa);
        venda.execute();
        for (int p = 1; p <= 3; ++p) {
            parcela.param(QStringLiteral("V")).setInteger(v);
            parcela.param(QStringLiteral("NF")).setString(QString::number(v));
            parcela.param(QStringLiteral("DIAS")).setInteger((p - 1) * 30);
            parcela.param(QStringLiteral("P")).setInteger(p);
            parcela.param(QStringLiteral("DOC")).setString(QStringLiteral("%1/%2").arg(v).arg(p, 3, 10, QLatin1Char('0')));
            parcela.param(QStringLiteral("Q")).setString(p == 1 ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            parcela.param(QStringLiteral("PAGO")).setCurrency(p == 1 ? Currency(100) : Currency());
            parcela.execute();
        }
        concluir.param(QStringLiteral("V")).setInteger(v);
        concluir.execute();
        postagem.param(QStringLiteral("C")).setInteger(caixa);
        postagem.param(QStringLiteral("V")).setInteger(v);
        // The posting's document is the sale's code as text (SQLInserirControleCaixa).
        postagem.param(QStringLiteral("DOCV")).setString(QString::number(v));
        postagem.execute();
        entrada.param(QStringLiteral("V")).setInteger(v);
        entrada.execute();
        recebida.param(QStringLiteral("C")).setInteger(caixa);
        recebida.param(QStringLiteral("V")).setInteger(v);
        recebida.open();
        const int codigo = recebida.field(0).asInteger();
        recebida.close();
        recibo.param(QStringLiteral("C")).setInteger(caixa);
        recibo.param(QStringLiteral("DOC")).setString(QStringLiteral("CTARECEBER:%1").arg(codigo));
        recibo.execute();
        vendas << v;
    }
    guarda.commit();
    return vendas;
}

struct Medida
{
    double mediana = 0;
    bool conferida = true;
};

// Each sale cancelled as the lists cancel a non-fiscal sale, timed one by one (the first
// `aquecimento` not: the attachment compiles its statements, procedures and triggers on them);
// its outcome checked afterwards.
Medida cancelar(Connection& c, const QList<int>& vendas, int aquecimento)
{
    std::vector<double> tempos;
    Medida m;
    int n = 0;
    for (const int v : vendas) {
        TDadosCancelamento d;
        d.IDVenda = v;
        d.Fiscal = false;
        d.Data = TDateTime::agora();
        const auto t0 = std::chrono::steady_clock::now();
        const TResultadoCancelamento r = TCancelamentoVendaNFCe::Aplicar(d);
        if (++n > aquecimento)
            tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        Query q(c, QStringLiteral("SELECT LIST(TRIM(QUITADO), ' ') FROM (SELECT QUITADO FROM FIN_CTARECEBER "
                                  "WHERE IDVENDA = :V ORDER BY PARCELA)"));
        q.param(QStringLiteral("V")).setInteger(v);
        q.open();
        if (r != TResultadoCancelamento::Cancelada || q.field(0).asString() != u"CENCELADO SIM CENCELADO") {
            std::fprintf(stderr, "venda %d: %s\n", v, qPrintable(q.field(0).asString()));
            m.conferida = false;
        }
    }
    std::sort(tempos.begin(), tempos.end());
    m.mediana = tempos.empty() ? 0 : tempos[tempos.size() / 2];
    return m;
}

struct Sessao
{
    TSessaoEmpresa empresa;
    TSessaoUsuario usuario;
    Sessao()
    {
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        usuario.IniciarSessao(Usuario, QStringLiteral("ANA"), QStringLiteral("ana"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int movimentos = argc > 1 ? std::max(0, std::atoi(argv[1])) : 300000;
    const int bancarios = argc > 2 ? std::max(0, std::atoi(argv[2])) : 100000;
    const int vendas = argc > 3 ? std::max(3, std::atoi(argv[3])) : 100;
    try {
        TempDataRoot raiz;
        bool conferidas = true;

        double novo = 0;
        {
            TestDmConexao banco;
            Connection& c = banco.dm().DBConexao;
            const int caixa = montarLoja(c);
            Sessao sessao;
            const QList<int> lista = venderParaCancelar(c, caixa, Aquecimento + vendas);
            const Medida m = cancelar(c, lista, Aquecimento);
            conferidas = conferidas && m.conferida;
            novo = m.mediana;
        }

        TestDmConexao banco;
        Connection& c = banco.dm().DBConexao;
        const int caixa = montarLoja(c);
        std::printf("Preenchendo um ano: %d movimentos de caixa em 365 caixas e %d movimentos bancários...\n",
                    movimentos, bancarios);
        std::fflush(stdout);
        preencherAno(c, movimentos, bancarios);
        const int linhasCaixa = inteiro(c, QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"));
        const int linhasBanco = inteiro(c, QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"));
        const int recebidos = inteiro(c, QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER"));
        Medida ano;
        {
            Sessao sessao;
            ano = cancelar(c, venderParaCancelar(c, caixa, Aquecimento + vendas), Aquecimento);
            conferidas = conferidas && ano.conferida;
        }

        // As the databases were before the document indexes, on a new attachment (the one above
        // keeps the procedure and triggers compiled with them).
        const ConnectionParams parametros = c.params();
        c.close();
        c.open(parametros);
        executar(c, QStringLiteral("DROP INDEX IDX_CAIXA_MOVIMENTO_DOCUMENTO"));
        executar(c, QStringLiteral("DROP INDEX IDX_CONTA_CORRENTE_MOV_DOC"));
        Medida semIndice;
        {
            Sessao sessao;
            semIndice = cancelar(c, venderParaCancelar(c, caixa, Aquecimento + std::max(3, vendas / 5)), Aquecimento);
            conferidas = conferidas && semIndice.conferida;
        }

        std::printf("\nCancelamento de uma venda do balcão (0/30/60: entrada recebida com a venda, uma parcela "
                    "recebida no escritório, uma em aberto), mediana de %d:\n\n",
                    vendas);
        std::printf("%-34s %10s %10s %10s %12s\n", "banco", "mov. caixa", "mov. banco", "ms", "x banco novo");
        std::printf("%-34s %10d %10d %10.2f %12.2f\n", "novo", (Aquecimento + vendas) * 2, 0, novo, 1.0);
        std::printf("%-34s %10d %10d %10.2f %12.2f\n", "um ano", linhasCaixa, linhasBanco, ano.mediana,
                    ano.mediana / novo);
        std::printf("%-34s %10d %10d %10.2f %12.2f\n", "um ano, sem o índice do documento", linhasCaixa, linhasBanco,
                    semIndice.mediana, semIndice.mediana / novo);
        std::printf("\nTítulos no ano: %d. Resultados conferidos: %s\n", recebidos, conferidas ? "sim" : "NÃO");
        return conferidas ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(TClassificacaoErro::Mensagem(e)));
        return 1;
    }
}
