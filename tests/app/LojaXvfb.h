#pragma once

// The shop the tests of the built `zavo` (TZavoXvfb) set up and walk through, as its owner and
// its cashier do it by keyboard: the first start (company and administrator), the login, the
// register opened on the sale screen, leaving; and the shop's database read or written while
// the program is not running, with the values the program writes.

#include <QDir>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "tests/app/VigiaXvfb.h"
#include "tests/app/ZavoXvfb.h"

namespace LojaXvfb {

// The administrator's password and the company's state registration.
inline const QString kSenha = QStringLiteral("Balcao 2026");
inline const QString kIE = QStringLiteral("110042490114");

// The shop's database while the program is not running (the embedded engine's file).
class BancoDaLoja
{
public:
    BancoDaLoja()
    {
        ConnectionParams p;
        p.database = TInfFile(QDir(qEnvironmentVariable("ZAVO_HOME")).filePath(QStringLiteral("config.ini")))
                         .CarregarConfigBancoDados()
                         .BancoDados;
        FConexao.open(p);
    }
    ~BancoDaLoja() { FConexao.close(); }
    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    QString linhas(const QString& sql) { return LinhasDaConsulta(FConexao, sql); }
    Connection& conexao() { return FConexao; }

private:
    Connection FConexao;
};

// Leaving the main window asks first; the program then ends.
inline void SairDaJanelaPrincipal(TZavoXvfb& zavo)
{
    zavo.teclas({QStringLiteral("alt+F4")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.terminar());
}

// The first start on a fresh data root by keyboard: "Nenhuma empresa cadastrada", the company
// (name, CNPJ, IE, address, city), the administrator, the login; the main window shows.
inline void CadastrarEmpresa(TZavoXvfb& zavo)
{
    zavo.iniciar();
    // "Nenhuma empresa cadastrada... Deseja cadastrar?" answered Yes.
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro Empresa Nova")));
    // Enter goes from field to field: name, trade name, CNPJ, IE, IM, CNAE, CEP, street, number,
    // complement, district, the city's IBGE code (which fills the city and the state), state.
    for (const QString& campo :
         {QStringLiteral("MERCEARIA SAO JORGE LTDA"), QStringLiteral("SAO JORGE"), QStringLiteral("11222333000181"), kIE,
          QString(), QString(), QString(), QStringLiteral("RUA DAS FLORES"), QStringLiteral("100"), QString(),
          QStringLiteral("CENTRO"), QStringLiteral("3550308")}) {
        if (!campo.isEmpty())
            zavo.digitar(campo);
        zavo.teclas({QStringLiteral("Return")});
    }
    zavo.fotografar(QStringLiteral("1-empresa.png"));
    zavo.teclas({QStringLiteral("alt+g")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro do Administrador")));
    zavo.digitar(QStringLiteral("Jorge Lima"));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("jorge"));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(kSenha);
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(kSenha);
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Login")));
    zavo.digitar(QStringLiteral("jorge"));
    zavo.teclas({QStringLiteral("Return")});
    zavo.digitar(kSenha);
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
}

// What the shop registers besides the settings, as the program writes it: a safe with money, two
// products with their tax codes and approximate tax rates, and this terminal's receipt printer.
inline void CadastrarProdutos(BancoDaLoja& banco, const QString& portaImpressora)
{
    banco.executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                  "MATCHING (CODIGO)"));
    banco.executar(QStringLiteral("UPDATE OR INSERT INTO CAD_IBPT (ID, EXTIPI, DESCRICAO, TIPO, ALIQ_NACIONAL, "
                                  "ALIQ_IMPORTADO, ALIQ_ESTADUAL, ALIQ_MUNICIPAL, FONTE) VALUES ('22030000', '', "
                                  "'CERVEJA', 0, 13.45, 15.45, 18, 0, 'IBPT') MATCHING (ID, EXTIPI)"));
    // The safe holds what its conferred cash movements hold (its opening, "Saldo Inicial Cofre").
    banco.executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_INICIAL, SALDO_FINAL, "
                                  "VALOR_DINHEIRO) VALUES (1, 1, 'ABERTO', CURRENT_DATE, 1000, 1000, 1000)"));
    banco.executar(QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, ESPECIE, DC, "
                                  "HISTORICO, VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (1, 1, 0, CURRENT_DATE, 'DINHEIRO', "
                                  "'CREDITO', 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
    const struct
    {
        int codigo;
        const char* referencia;
        const char* barras;
        const char* descricao;
        const char* preco;
        const char* cfop;  // NULL: left empty in the product window, the terminal's default applies
    } produtos[] = {{1, "CERV", "7891000100103", "CERVEJA PILSEN LATA 350ML", "4.99", "5102"},
                    {2, "BISC", "7891000200206", "BISCOITO MAISENA 400G", "5.49", "NULL"}};
    for (const auto& p : produtos) {
        banco.executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, "
                                      "UNIDADE, PRC_VENDA, ESTOQUESALDO, ID_NCM, ATIVO, BALANCA, CFOP_DENTRO_ESTADO, "
                                      "ID_CST_ORIGEM, ID_CSOSN_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS) VALUES "
                                      "(%1, 1, '%2', '%3', '%4', 'UN', %5, 50, '22030000', 'SIM', 'NAO', %6, 0, 102, 0, "
                                      "49, 49)")
                           .arg(p.codigo)
                           .arg(QString::fromLatin1(p.referencia), QString::fromLatin1(p.barras),
                                QString::fromLatin1(p.descricao), QString::fromLatin1(p.preco),
                                QString::fromLatin1(p.cfop)));
        banco.executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (%1, '%2')")
                           .arg(p.codigo)
                           .arg(QString::fromLatin1(p.barras)));
    }
    // The company's own NFC-e CFOP stays as the settings window leaves it (no window edits it).
    banco.executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 1 WHERE EMPRESA = 1"));
    // The DANFCe's format stays the new terminal's ('ESCPOS'): its NFC-e print on the receipt
    // printer without anyone choosing "Bobina (40 Colunas)".
    banco.executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL', "
                                  "NFCE_QRCODE = 2, MODELOESCPOS = 'ppEscPosEpson', PORTAESCPOS = '%1', IMPRIME = 'SIM', "
                                  "ABRIRGAVETA = 'NAO' WHERE EMPRESA = 1")
                       .arg(portaImpressora));
}

// A second start up to the main window: the login.
inline void Entrar(TZavoXvfb& zavo)
{
    zavo.iniciar();
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Login")));
    zavo.digitar(QStringLiteral("jorge"));
    zavo.teclas({QStringLiteral("Return")});
    zavo.digitar(kSenha);
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
}

// F5 in a register's edit page: "Sucesso" closed with Enter, back on the register `janela`.
inline void GravarCadastro(TZavoXvfb& zavo, const QString& janela)
{
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Sucesso")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(janela));
}

// Cadastros > Outros > Formas de Pagamento, by the menu's keys.
inline void AbrirFormasDePagamento(TZavoXvfb& zavo)
{
    zavo.teclas({QStringLiteral("alt+c"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                 QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro Forma de Pagamento")));
}

// What a sales order needs that a new shop lacks, from the main window `principal`: Ctrl+C opens
// the customer register, which makes the shop's first customer ("CONSUMIDOR FINAL"); the cash
// payment form "DINHEIRO" made in its register.
inline void CadastrarClienteEDinheiro(TZavoXvfb& zavo, const QString& principal)
{
    zavo.teclas({QStringLiteral("ctrl+c")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Clientes")));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));
    AbrirFormasDePagamento(zavo);
    if (::testing::Test::HasFatalFailure())
        return;
    const QString formas = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("F2")});
    zavo.digitar(QStringLiteral("dinheiro"));
    GravarCadastro(zavo, formas);
    if (::testing::Test::HasFatalFailure())
        return;
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));
}

// On the sale screen, Shift+A asks to open the register with 200,00 from the safe, and "Confirma a
// abertura...?" is answered Yes: what the opening tells follows.
inline void PedirAberturaDoCaixa(TZavoXvfb& zavo)
{
    zavo.teclas({QStringLiteral("shift+a")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Abertura de Caixa")));
    zavo.digitar(QStringLiteral("200,00"));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("Troco do dia"));
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Right"), QStringLiteral("F2")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
}

// On the sale screen, Shift+A opens the register with 200,00 from the safe; "Caixa aberto com
// sucesso!" closed.
inline void AbrirOCaixa(TZavoXvfb& zavo)
{
    PedirAberturaDoCaixa(zavo);
    if (::testing::Test::HasFatalFailure())
        return;
    QTest::qWait(500);
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
}

} // namespace LojaXvfb
