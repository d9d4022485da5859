#pragma once

// The session set-up of the cash-register tests: company 1 "Loja Modelo" with its CNPJ, terminal
// "CAIXA-01" (receipt printer on a file port, ESC/POS model), user 7 "ANA" (administrator,
// password "SEGREDO" stored as a hash) logged in, safes, bank accounts, shifts and movements
// written directly, and a recorder in place of the receipt preview.

#include <optional>

#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include "core/TdmConexao.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "platform/devices/TFisPosPrinterModelo.h"
#include "pos/caixa/TImpressaoComprovante.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/TestCatalogo.h"
#include "tests/support/TestServer.h"

// Every row of the query (opened here), columns joined by "|".
inline QStringList LinhasDaConsulta(Query& AConsulta)
{
    QStringList r;
    for (AConsulta.open(); !AConsulta.eof(); AConsulta.next()) {
        QStringList campos;
        for (int i = 0; i < AConsulta.fieldCount(); ++i)
            campos << AConsulta.field(i).asString();
        r << campos.join(u'|');
    }
    return r;
}

// A statement, and the rows of a query, on a connection of the test's own (the drivers' tests).
inline void ExecutarEm(Connection& AConexao, const QString& ASql)
{
    Query q(AConexao, ASql);
    q.execute();
}

inline QStringList LinhasEm(Connection& AConexao, const QString& ASql)
{
    Query q(AConexao, ASql);
    return LinhasDaConsulta(q);
}

class CaixaTeste : public TestCatalogo
{
protected:
    struct Recibo
    {
        QString titulo;
        QString texto;
        QString porta;
        TFisPosPrinterModelo modelo = TFisPosPrinterModelo::ppTexto;
    };

    void SetUp() override
    {
        TSenhaUsuario::DefinirIteracoes(1000);
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 7"),
                 {{"S", TSenhaUsuario::GerarHashSenha(QStringLiteral("SEGREDO"))}});
        prepararEmpresa(1, {{"RAZAO_SOCIAL", QStringLiteral("Loja Modelo Ltda")}, {"CNPJ", QStringLiteral("11222333000181")}});
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PORTAESCPOS = '/tmp/impressora', MODELOESCPOS = 'ppEscPosEpson'"));
        empresa.RecarregarTerminais();
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        estado.ConfigMensagem.ExibirNomeUsuario = false;
        TImpressaoComprovante::DefinirVisualizador(
            [this](const QString& t, const QString& x, const QString& p, TFisPosPrinterModelo m) {
                recibos.append({t, x, p, m});
            });
    }
    void TearDown() override
    {
        TImpressaoComprovante::DefinirVisualizador({});
        TSenhaUsuario::DefinirIteracoes(0);
    }

    // An open safe of company 1 (one open safe per company) opened on 01/07/2025 holding `saldo` as
    // the program leaves it: the balance in its row and in its conferred money ("Saldo Inicial
    // Cofre", a credit; a debit for a safe below zero), which is what every reader counts.
    void cofre(int codigo, const char* saldo, const char* status = "ABERTO", int empresa = 1)
    {
        executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL,"
                                " VALOR_DINHEIRO) VALUES (:C, :E, :S, '2025-07-01', :V, :V, :V)"),
                 {{"C", codigo}, {"E", empresa}, {"S", QString::fromLatin1(status)}, {"V", moeda(saldo)}});
        const Currency valor = dinheiro(saldo);
        if (valor == Currency())
            return;
        executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, ESPECIE, DC,"
                                " HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (:C, :E, 0, '2025-07-01', 'DINHEIRO',"
                                " :DC, 'Saldo Inicial Cofre', :VC, :VD, 'SIM')"),
                 {{"C", codigo},
                  {"E", empresa},
                  {"DC", valor > Currency() ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO")},
                  {"VC", QVariant::fromValue(valor > Currency() ? valor : Currency())},
                  {"VD", QVariant::fromValue(valor > Currency() ? Currency() : Currency() - valor)}});
    }
    // The safes' movements other than the opening ones of cofre(): what a posting wrote.
    static QString movimentosPostados() { return QStringLiteral("HISTORICO <> 'Saldo Inicial Cofre'"); }
    // A bank account of company 1 (bank 341, branch 0001, account 12345-6, holder "LOJA"); an
    // account of that code already there gets that balance.
    void conta(int codigo, const char* saldo)
    {
        executar(QStringLiteral("UPDATE OR INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                                " CTA_CORRENTE_DIG, NOME_CORRENTISTA, SALDO) VALUES (:C, 1, 341, '0001', '12345', '6',"
                                " 'LOJA', :V) MATCHING (CODIGO)"),
                 {{"C", codigo}, {"V", moeda(saldo)}});
    }
    // An open shift of user 7 with its opening movement; returns its ID.
    int turno(const char* abertura, const QString& terminal = QStringLiteral("CAIXA-01"),
              const QString& data = QStringLiteral("2025-07-30"), int operador = 7)
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS,"
                                             " DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, :U, :U, :T,"
                                             " 'ABERTO', :D, '08:00:00', :V) RETURNING ID"));
        q.param(QStringLiteral("U")).setInteger(operador);
        q.param(QStringLiteral("T")).setString(terminal);
        q.param(QStringLiteral("D")).setString(data);
        q.param(QStringLiteral("V")).setCurrency(dinheiro(abertura));
        q.execute();
        const int id = q.field(0).asInteger();
        movimento(id, "ABERTURA", "DINHEIRO", "CREDITO", abertura);
        return id;
    }
    void movimento(int caixa, const char* tipo, const char* especie, const char* dc, const char* valor,
                   const char* estornado = "NAO", const char* status = "ATIVO")
    {
        const bool credito = QLatin1String(dc) == QLatin1String("CREDITO");
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO,"
                                " VLR_DEBITO, ESTORNADO, STATUS_MOVIMENTO) VALUES (:C, 1, :T, :E, :D, :VC, :VD, :ES, :S)"),
                 {{"C", caixa},
                  {"T", QString::fromLatin1(tipo)},
                  {"E", QString::fromLatin1(especie)},
                  {"D", QString::fromLatin1(dc)},
                  {"VC", credito ? moeda(valor) : moeda("0")},
                  {"VD", credito ? moeda("0") : moeda(valor)},
                  {"ES", QString::fromLatin1(estornado)},
                  {"S", QString::fromLatin1(status)}});
    }
    // The rows of a query, columns joined by "|".
    QStringList linhas(const QString& sql, Valores valores = {})
    {
        Query q(dm.DBConexao, sql);
        for (const auto& [nome, v] : valores)
            ligarValor(q.param(QString::fromLatin1(nome)), v);
        return LinhasDaConsulta(q);
    }
    // The counter's closing of the operator's register, the computed balance counted.
    void fecharCaixa()
    {
        tela.answer(true);
        ASSERT_GT(FecharCaixaDoOperador(dm), 0) << ultimaMensagem().toStdString();
    }
    // The test's database copied to the shop's Firebird server as "<prefixo>-<test>.fdb": the data
    // module (attachment A, this terminal's program) attached there with `esperaTrava` seconds of
    // lock wait, and `outro` (attachment B, another terminal's). False without a server.
    bool paraOServidor(const QString& prefixo, TdmConexao& outro, int esperaTrava = 10)
    {
        const QString caso = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                 .replace(u'/', u'-');
        const QString arquivo = QStringLiteral("%1-%2.fdb").arg(prefixo, caso);
        if (!TestServer::params(arquivo))
            return false;
        dm.DBConexao.close();
        FServidor = TestServer::fileCopy(banco.banco().path(), arquivo);
        ConnectionParams a = *FServidor;
        a.lockTimeoutSeconds = esperaTrava;
        dm.DBConexao.open(a);
        outro.DBConexao.open(*FServidor);
        return true;
    }
    // Back on the test's own database, the server's copy removed.
    void voltarDoServidor(TdmConexao& outro)
    {
        if (!FServidor)
            return;
        outro.DBConexao.close();
        dm.DBConexao.close();
        QFile::remove(FServidor->database);
        dm.DBConexao.open(banco.banco().params());
    }
    // The text of the last message shown; empty when none.
    QString ultimaMensagem() const
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text;
    }
    QStringList textosMensagens() const
    {
        QStringList r;
        for (const auto& m : tela.messages())
            r << m.text;
        return r;
    }

    QList<Recibo> recibos;
    // The server's copy while a test runs there (paraOServidor).
    std::optional<ConnectionParams> FServidor;
};
