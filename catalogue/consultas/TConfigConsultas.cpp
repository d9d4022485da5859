/*
 * Reads the [CONSULTAS] section of config.ini into a TConfigConsultas, starting from the
 * components' public default addresses. Each key that is absent keeps its default.
 */
#include "catalogue/consultas/TConfigConsultas.h"

#include <exception>

#include "core/TInfFile.h"
#include "platform/net/TFisCEP.h"
#include "platform/net/TFisConsultaCNPJ.h"
#include "platform/paths/DataRoot.h"

namespace {

constexpr int TempoLimitePadrao = 15000;

TConfigConsultas Padrao()
{
    TConfigConsultas c;
    c.UrlViaCEP = QString::fromLatin1(TFisCEP::defaultBaseUrl);
    c.UrlReceitaWS = TFisConsultaCNPJ::defaultBaseUrl(TFisProvedorCNPJ::ReceitaWS);
    c.UrlBrasilAPI = TFisConsultaCNPJ::defaultBaseUrl(TFisProvedorCNPJ::BrasilAPI);
    c.UrlMinhaReceita = TFisConsultaCNPJ::defaultBaseUrl(TFisProvedorCNPJ::MinhaReceita);
    return c;
}

} // namespace

TConfigConsultas TConfigConsultas::Ler()
{
    // The defaults are filled in first, so they are what is returned if anything below throws.
    TConfigConsultas c = Padrao();
    try {
        const TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
        const QString secao = QStringLiteral("CONSULTAS");
        const auto texto = [&](const char* chave, const QString& padrao) {
            return ini.LerItemINI(secao, QString::fromLatin1(chave), padrao).toString().trimmed();
        };
        // The values are read into a separate record and copied over only when every read
        // succeeds. A failure partway returns all defaults rather than a mix.
        TConfigConsultas lida;
        lida.UrlViaCEP = texto("UrlViaCEP", c.UrlViaCEP);
        lida.UrlReceitaWS = texto("UrlReceitaWS", c.UrlReceitaWS);
        lida.UrlBrasilAPI = texto("UrlBrasilAPI", c.UrlBrasilAPI);
        lida.UrlMinhaReceita = texto("UrlMinhaReceita", c.UrlMinhaReceita);
        lida.TempoLimite = ini.LerItemINI(secao, QStringLiteral("TempoLimite"), TempoLimitePadrao).toInt();
        // Example: TempoLimite=0 or TempoLimite=-5 both give 15000.
        if (lida.TempoLimite <= 0)
            lida.TempoLimite = TempoLimitePadrao;
        // The CA file has no default, so an absent key leaves it empty.
        lida.ArquivoCA = texto("ArquivoCA", QString());
        c = lida;
    } catch (const std::exception&) {
        // An unreadable config.ini leaves the public addresses: the look-up still works.
    }
    return c;
}
