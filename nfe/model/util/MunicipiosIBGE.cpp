/*
 * Free look-ups over one function-local TFisIBGE. Each call points the table at the folder's
 * replacement file, keeping the file name the path already holds, and then searches it. The table
 * rereads its rows only when that file's state changes. Load failures become an exception or an
 * empty result, as the caller chooses.
 */
#include "nfe/model/util/MunicipiosIBGE.h"

#include <QDir>
#include <QFileInfo>

#include "nfe/model/codes/EFisException.h"
#include "nfe/model/util/TFisIBGE.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"

TFisIBGE& ObterIBGE(const QString& pasta)
{
    static TFisIBGE tabela;
    // Only the first call uses the default name; later calls reuse the file name already set.
    const QString nomeArquivo = tabela.ArquivoCache().isEmpty() ? QStringLiteral("FisIBGE.txt")
                                                                : QFileInfo(tabela.ArquivoCache()).fileName();
    const QString folder = pasta.trimmed().isEmpty() ? DataRoot::root() : pasta;
    tabela.SetArquivoCache(QDir(folder).filePath(nomeArquivo));
    return tabela;
}

void ObterNomeMunicipio(int cMun, QString& uf, const QString& pasta, QString& xMun, bool levantar)
{
    uf.clear();
    xMun.clear();
    // Codes whose first two digits are no accepted state code are rejected before any load:
    // 3550308 gives 35 and goes on, 9999999 gives 99 and returns empty.
    if (!ValidarCodigoUF(QString::number(cMun).left(2).toInt()))
        return;
    try {
        if (const TFisIBGECidade* cidade = ObterIBGE(pasta).BuscarPorCodigo(cMun)) {
            uf = cidade->UF;
            xMun = cidade->Municipio;
        }
    } catch (const PlatformError& e) {
        if (levantar)
            throw EFisDFeException(e.mensagem());
    }
}

int ObterCodigoMunicipio(const QString& xMun, const QString& uf, const QString& pasta)
{
    try {
        const TFisIBGECidade* cidade = ObterIBGE(pasta).BuscarPorNome(xMun, uf);
        return cidade ? cidade->CodMunicipio : 0;
    } catch (const PlatformError&) {
        return 0;
    }
}
