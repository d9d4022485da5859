#include "app/TRegistroFormularios.h"

#include <memory>
#include <set>

#include <QTabBar>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "core/TFormulariosSistema.h"
#include "core/TfrmUniversal.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/QueryModel.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

TEST(RegistroFormularios, EveryWindowHasACodeOfTheRightsList)
{
    std::set<QString> componentes, acoes, atalhos;
    for (const TFormularioRegistrado& f : FormulariosRegistrados()) {
        EXPECT_TRUE(componentes.insert(f.NomeComponente).second) << f.NomeComponente.toStdString();
        EXPECT_TRUE(acoes.insert(f.Acao).second) << f.Acao.toStdString();
        if (!f.Atalho.isEmpty()) {
            EXPECT_TRUE(atalhos.insert(f.Atalho.toString()).second) << f.Atalho.toString().toStdString();
        }
        EXPECT_TRUE(f.Acao.startsWith(QStringLiteral("Ac")));
        EXPECT_FALSE(f.Caption.isEmpty());
        EXPECT_TRUE(static_cast<bool>(f.Fabrica));
        // The About box and the administrators' windows have no code (no right in the list).
        const bool semCodigo = f.Modo == TModoAbertura::maSobre || f.NomeComponente == u"FrmConfigEmpresa" ||
                               f.NomeComponente == u"FrmCadUsuario";
        if (semCodigo) {
            EXPECT_TRUE(f.CodigoFuncionalidade.isEmpty()) << f.NomeComponente.toStdString();
            EXPECT_EQ(FormularioSistema(f.NomeComponente), nullptr) << f.NomeComponente.toStdString();
            continue;
        }
        // The same code, letter for letter, as the list behind FORMULARIO.
        const TFormularioSistema* codigo = FormularioSistema(f.CodigoFuncionalidade);
        ASSERT_NE(codigo, nullptr) << f.CodigoFuncionalidade.toStdString();
        EXPECT_EQ(codigo->codigo, f.CodigoFuncionalidade);
    }
}

// The windows read the database when they are made: a session on a test database.
class RegistroFormulariosBanco : public TestSessoes
{
};

TEST_F(RegistroFormulariosBanco, EveryFactoryMakesItsWindowUnderItsComponentNameAndCode)
{
    inserirEmpresa(1, QStringLiteral("MATRIZ"));
    inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
    for (const TFormularioRegistrado& f : FormulariosRegistrados()) {
        if (f.Modo == TModoAbertura::maSobre)
            continue;
        std::unique_ptr<TfrmUniversal> janela(f.Fabrica(nullptr));
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(janela->objectName(), f.NomeComponente);
        EXPECT_EQ(janela->CodigoFuncionalidade(), f.CodigoFuncionalidade);
    }
}

// Every register of the main window opens on "Ativos" listing its active rows: the rows its
// "Todos" lists whose status column reads 'SIM', no more and no fewer. The registers run on a
// new shop's database (the chart of accounts, the NCM table, the customer "CONSUMIDOR FINAL"
// its window creates when shown, and whatever the registers seed).
class TodaVendaContadaExibicao : public TestSessoes
{
};

TEST_F(TodaVendaContadaExibicao, EveryRegisterOpensListingItsActiveRows)
{
    inserirEmpresa(1, QStringLiteral("MATRIZ"));
    inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
    empresa.DefinirEmpresaAtiva(1);
    int cadastros = 0;
    int ativosVistos = 0;
    for (const TFormularioRegistrado& f : FormulariosRegistrados()) {
        if (f.Modo == TModoAbertura::maSobre)
            continue;
        std::unique_ptr<TfrmUniversal> janela(f.Fabrica(nullptr));
        auto* cadastro = qobject_cast<TfrmBaseCadastro*>(janela.get());
        if (!cadastro)
            continue;
        SCOPED_TRACE(f.NomeComponente.toStdString());
        ++cadastros;
        janela->show();
        const QString chave = cadastro->Logica().FCampoCodigo;
        const QString status = cadastro->Logica().FCampoStatus;
        const auto chaves = [&](bool soAtivos) {
            QStringList r;
            const QueryModel& m = cadastro->QryCadastro->model();
            for (int i = 0; i < m.rowCount(); ++i)
                if (!soAtivos || m.field(i, status).asString() == u"SIM")
                    r.append(m.field(i, chave).asString());
            r.sort();
            return r;
        };
        ASSERT_EQ(cadastro->TabSet1->currentIndex(), 0);
        const QStringList abertos = chaves(false);
        cadastro->TabSet1->setCurrentIndex(2);
        EXPECT_EQ(abertos, chaves(true));
        ativosVistos += int(abertos.size());
    }
    EXPECT_GE(cadastros, 10);
    EXPECT_GT(ativosVistos, 0);
}

} // namespace
