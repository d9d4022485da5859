#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/codes/EFisException.h"
#include "nfe/model/codes/TabelaConversao.h"
#include "nfe/model/codes/TFisModoDeteccaoFuso.h"
#include "nfe/model/codes/TFisTipoCampo.h"

TEST(EFisException, CarriesItsMessageUnchangedAndIsCaughtAsTheBase)
{
    const QString mensagem = QStringLiteral("Município não encontrado: São João d'Aliança");
    try {
        throw EFisDFeException(mensagem);
    } catch (const EFisException& e) {
        EXPECT_EQ(e.mensagem(), mensagem);
        EXPECT_EQ(QString::fromUtf8(e.what()), mensagem);
    }
}
