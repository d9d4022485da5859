#include "app/TRegistroFormularios.h"

#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "core/TFormulariosSistema.h"
#include "core/TfrmUniversal.h"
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

} // namespace
