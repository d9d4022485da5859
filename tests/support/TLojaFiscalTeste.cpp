#include "tests/support/TLojaFiscalTeste.h"

#include <vector>

#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/crypto/TSegredos.h"
#include "tests/support/TestPki.h"

TLojaFiscalTeste::TLojaFiscalTeste()
    : FModulo(std::make_unique<TdmNFe>())
{
    FModulo->FisNFe1().Configuracoes().WebServices().setArquivoCA(TestPki::instance().caPem());
}

TLojaFiscalTeste::~TLojaFiscalTeste() = default;

QString TLojaFiscalTeste::arquivoPfx()
{
    return TestPki::instance().pfx(TestPki::Titular::ECnpj);
}

QString TLojaFiscalTeste::senhaPfx()
{
    return QString::fromUtf8(TestPki::SENHA);
}

void TLojaFiscalTeste::montarLoja(Valores colunas)
{
    // The shop's columns first, then the caller's: a later pair of the same name wins.
    std::vector<std::pair<const char*, QVariant>> todas = {
        {"RAZAO_SOCIAL", QStringLiteral("LOJA MODELO LTDA")},
        {"CNPJ", QString::fromLatin1(TestPki::CNPJ)},
        {"INSC_ESTADUAL", QStringLiteral("111222333444")},
        {"END_UF", QStringLiteral("SP")},
        {"NFE_AMBIENTE", QStringLiteral("1")},
        {"NFE_CERTIFICADO_LOCAL", arquivoPfx()},
        {"NFE_CERTIFICADO_SENHA", TSegredos::GravarSegredo(senhaPfx())},
        {"NFE_SSL_TIPO", QStringLiteral("OPENSSL")},
        {"NFE_TSL_TIPO", QStringLiteral("LT_TLSv1_2")},
        {"NFE_MODELO", 55},
        {"NFE_SERIE", SERIE_NFE},
        {"NFE_SEQUENCIA", 0},
        {"NFCE_SERIE", QString::number(SERIE_NFCE)},
        {"NFCE_SEQUENCIA", 0},
        {"NFCE_IDCSC", QStringLiteral("1")},
        {"NFCE_CSC", TSegredos::GravarSegredo(QString::fromLatin1(CSC))},
    };
    for (const auto& par : colunas)
        todas.push_back(par);
    // Valores is an initializer list: hand the merged pairs over one company update.
    prepararEmpresa(1);
    for (const auto& [coluna, valor] : todas)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :V WHERE EMPRESA = 1").arg(QLatin1String(coluna)),
                 {{"V", valor}});
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    ASSERT_TRUE(empresa.EmpresaSelecionada());
}

ScriptedSefaz& TLojaFiscalTeste::sefaz()
{
    if (!FSefaz) {
        FSefaz = std::make_unique<ScriptedSefaz>();
        FTabela = std::make_unique<TabelaServicosTeste>(raiz, FSefaz->port());
        TFisNFe& nfe = FModulo->FisNFe1();
        nfe.Configuracoes().WebServices().setParams({});
        nfe.CarregarTabelaServicos(false);
    }
    return *FSefaz;
}

TabelaServicosTeste& TLojaFiscalTeste::tabela()
{
    (void)sefaz();
    return *FTabela;
}
