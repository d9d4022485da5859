#pragma once

// A test with the program's whole session set-up: a temporary data root, a fixed clock, the
// message and log state, the data module on a fresh test database (installed as dmConexao),
// the recording presenter, and fresh user and company sessions (installed as SessaoUsuario
// and SessaoEmpresa). Helpers write rows with bound values and read back what was logged.

#include <functional>
#include <initializer_list>
#include <utility>

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

class TestSessoes : public ::testing::Test
{
public:
    // Binds a value by its type: int, QString, QByteArray, Currency, TDateTime (a date-time),
    // or an invalid QVariant for NULL.
    static void ligarValor(Parameter& p, const QVariant& valor);

protected:
    using Valores = std::initializer_list<std::pair<const char*, QVariant>>;
    void executar(const QString& sql, Valores valores = {});
    // The first column of the first row, as text.
    [[nodiscard]] QString valor(const QString& sql, Valores valores = {});
    // Runs `escrever` (a payment row of the sale inserted or deleted, as the program writes one
    // while the sale takes payments) with the sale's state columns those of an open sale, which
    // then take back what they held: the database refuses a sale's payment rows in any other
    // situation (upgrade 087).
    void comVendaAberta(int venda, const std::function<void()>& escrever);

    // A company row with its number, legal name and CNPJ.
    void inserirEmpresa(int empresa, const QString& razao, const QString& cnpj = QString());
    // A user row; `nivel` and `ativo` as stored.
    void inserirUsuario(int codigo, const QString& nome, const QString& nivel, int fkEmpresa,
                        const QString& ativo = QStringLiteral("SIM"));

    // The session's operator's row when the test wrote none, as the login that started the session
    // read it (an administrator of the active company): what reads his row again (a register's
    // opening) finds him.
    void garantirUsuarioDaSessao();

    // "MODULO|FORMULARIO|ACAO|DETALHES|ID_USUARIO" of every LOG_SISTEMA row, in order.
    [[nodiscard]] QStringList linhasLogSistema();
    // The log manager's system file of the clock's day, after writing its buffer out.
    [[nodiscard]] QStringList linhasArquivoSistema();
    // The message services' daily file.
    [[nodiscard]] QStringList linhasMensagens() const;

    TempDataRoot raiz;
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30))};
    TEstadoMensagensLog estado;
    TestDmConexao banco;
    TdmConexao& dm = banco.dm();
    RecordingPresenter tela;
    TSessaoUsuario usuario;
    TSessaoEmpresa empresa;
};
