-- The balance of every demo client's account as its payments and bills make it, so that the card shows
-- it when it opens (as "Баланс" would count it).
DECLARE @client nvarchar(50) = (SELECT MIN(ID_Client) FROM dbo.Clients);
WHILE @client IS NOT NULL
BEGIN
    EXEC dbo.CVT_GLOBAL_RECALC_REST @client;
    SET @client = (SELECT MIN(ID_Client) FROM dbo.Clients WHERE ID_Client > @client);
END;
GO
